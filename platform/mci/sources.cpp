#include "platform/mci/sources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace mv::mci {

// ---- MP3 ----

std::unique_ptr<Mp3Stream> Mp3Stream::Open(const std::filesystem::path& file, MCIERROR& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = MCIERR_FILE_NOT_FOUND;
    return nullptr;
  }
  error = MCIERR_INVALID_FILE;
  auto s = std::make_unique<Mp3Stream>();
  s->handle_.reset(mpg123_new(nullptr, nullptr));
  mpg123_handle* h = s->handle_.get();
  if (h == nullptr) return nullptr;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Always 16-bit samples, at the file's own rate and channel count.
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i)
    mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  // The path is handed over as a file name; the library only opens and reads it.
  if (mpg123_open(h, file.c_str()) != MPG123_OK) return nullptr;
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_SIGNED_16)
    return nullptr;
  s->rate_ = static_cast<int>(rate);
  s->channels_ = channels;
  error = 0;
  return s;
}

int Mp3Stream::Read(int16_t* out, int frames) {
  const size_t frame_bytes = sizeof(int16_t) * channels_;
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  size_t want = frame_bytes * frames;
  size_t got = 0;
  while (got < want) {
    size_t done = 0;
    const int r = mpg123_read(handle_.get(), bytes + got, want - got, &done);
    got += done;
    if (r == MPG123_NEW_FORMAT) continue;
    if (r != MPG123_OK || done == 0) break;
  }
  return static_cast<int>(got / frame_bytes);
}

void Mp3Stream::SeekMs(int64_t ms) {
  mpg123_seek(handle_.get(), static_cast<off_t>(std::max<int64_t>(ms, 0) * rate_ / 1000), SEEK_SET);
}

// ---- WAV ----

std::unique_ptr<WaveStream> WaveStream::Open(const std::filesystem::path& file, bool loop) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (f == nullptr) return nullptr;
  auto s = std::make_unique<WaveStream>();
  s->path_ = file;
  s->file_.reset(f);
  // Only RIFF wave files, as the system's sound player takes (libsndfile reads many more kinds).
  const int type = info.format & SF_FORMAT_TYPEMASK;
  if ((type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX) || info.frames <= 0 || info.samplerate <= 0 ||
      info.channels <= 0)
    return nullptr;
  s->format_ = info.format;
  s->rate_ = info.samplerate;
  s->channels_ = info.channels;
  s->loop_ = loop;
  // The library reads float samples as integers unscaled: they are read as floats and scaled here.
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  s->floats_ = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
  return s;
}

sf_count_t WaveStream::ReadFrames(int16_t* out, int frames) {
  if (!floats_) return sf_readf_short(file_.get(), out, frames);
  scratch_.resize(static_cast<size_t>(frames) * channels_);
  const sf_count_t n = sf_readf_float(file_.get(), scratch_.data(), frames);
  for (sf_count_t i = 0; i < n * channels_; ++i) {
    const float v = scratch_[i];
    // Full scale is 1.0, as 16-bit full scale is 32768; louder is cut off, and NaN is silence.
    const long scaled = std::isnan(v) ? 0 : std::lrint(std::clamp(v, -1.0f, 1.0f) * 32768.0f);
    out[i] = static_cast<int16_t>(std::min(scaled, 32767L));
  }
  return n;
}

int WaveStream::Read(int16_t* out, int frames) {
  int got = 0;
  bool rewound = false;
  while (got < frames) {
    const sf_count_t n = ReadFrames(out + got * channels_, frames - got);
    got += static_cast<int>(std::max<sf_count_t>(n, 0));
    if (got == frames) break;
    // At the end: a looping sound starts again, once per call so a broken file cannot spin.
    if (!loop_ || rewound || !Rewind()) break;
    rewound = true;
  }
  return got;
}

bool WaveStream::Rewind() {
  if (sf_seek(file_.get(), 0, SEEK_SET) >= 0) return true;
  // Some codings (GSM 6.10 among them) cannot seek: the file is read again from its start.
  SF_INFO info{};
  SNDFILE* f = sf_open(path_.c_str(), SFM_READ, &info);
  if (f == nullptr) return false;
  std::unique_ptr<SNDFILE, Close> again(f);
  // A file replaced meanwhile by one of another kind would play at the wrong speed.
  if (info.format != format_ || info.samplerate != rate_ || info.channels != channels_) return false;
  file_ = std::move(again);
  return true;
}

// ---- CD ----

std::unique_ptr<CdDisc> CdDisc::Open() {
  // libcdio warns on stderr about harmless layout details of images.
  cdio_loglevel_default = CDIO_LOG_ERROR;
  const char* named = std::getenv("MAROVINTA_CD_DEVICE");
  CdIo_t* cdio = (named != nullptr && *named != '\0') ? cdio_open(named, DRIVER_UNKNOWN)
                                                      : cdio_open(nullptr, DRIVER_DEVICE);
  if (cdio == nullptr) return nullptr;
  std::unique_ptr<CdDisc> disc(new CdDisc());
  disc->cdio_ = cdio;

  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return disc;  // no disc
  disc->first_ = first;
  for (int t = first; t < first + count; ++t) {
    disc->starts_.push_back(cdio_get_track_lsn(cdio, static_cast<track_t>(t)));
    disc->audio_.push_back(cdio_get_track_format(cdio, static_cast<track_t>(t)) == TRACK_FORMAT_AUDIO);
  }
  disc->end_ = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
  if (disc->end_ == CDIO_INVALID_LSN) disc->end_ = cdio_get_track_last_lsn(cdio, disc->LastTrack()) + 1;
  disc->pos_ = disc->starts_.front();
  disc->to_ = disc->pos_;

  // Paranoia re-reads what the drive gets wrong; without it, sectors are read plainly.
  disc->drive_ = cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT, nullptr);
  if (disc->drive_ != nullptr && cdio_cddap_open(disc->drive_) == 0) {
    disc->paranoia_ = cdio_paranoia_init(disc->drive_);
    if (disc->paranoia_ != nullptr) cdio_paranoia_modeset(disc->paranoia_, PARANOIA_MODE_OVERLAP);
  }
  return disc;
}

CdDisc::~CdDisc() {
  if (paranoia_ != nullptr) cdio_paranoia_free(paranoia_);
  if (drive_ != nullptr) cdio_cddap_close_no_free_cdio(drive_);
  cdio_destroy(cdio_);
}

int CdDisc::TrackAt(lsn_t lsn) const {
  int track = first_;
  for (size_t i = 0; i < starts_.size(); ++i)
    if (lsn >= starts_[i]) track = first_ + static_cast<int>(i);
  return track;
}

void CdDisc::SetRange(lsn_t from, lsn_t to) {
  pos_ = from;
  to_ = to;
  sector_used_ = kSectorFrames;
  if (paranoia_ != nullptr) cdio_paranoia_seek(paranoia_, from, SEEK_SET);
}

bool CdDisc::ReadSector(lsn_t lsn) {
  if (!audio_[TrackAt(lsn) - first_]) return false;  // a data track ends the music
  if (paranoia_ != nullptr) {
    const int16_t* data = cdio_paranoia_read(paranoia_, nullptr);
    if (data == nullptr) return false;
    std::memcpy(sector_.data(), data, sizeof(sector_));
    return true;
  }
  return cdio_read_audio_sector(cdio_, sector_.data(), lsn) == DRIVER_OP_SUCCESS;
}

int CdDisc::Read(int16_t* out, int frames) {
  int got = 0;
  while (got < frames) {
    if (sector_used_ == kSectorFrames) {
      // pos_ names the sector being played, and the next one to read once that is used up.
      if (pos_ >= to_ || !ReadSector(pos_)) break;
      sector_used_ = 0;
    }
    const int n = std::min(frames - got, kSectorFrames - sector_used_);
    std::memcpy(out + got * 2, sector_.data() + sector_used_ * 2, sizeof(int16_t) * 2 * n);
    got += n;
    sector_used_ += n;
    if (sector_used_ == kSectorFrames) pos_ = pos_ + 1;
  }
  return got;
}

}  // namespace mv::mci
