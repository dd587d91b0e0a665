// Where the sound comes from: an MP3 file (libmpg123), a WAV file (libsndfile) and the audio
// tracks of a CD or disc image (libcdio, read through libcdio-paranoia). Read() runs on the
// audio thread with the output locked; the other calls run with it locked too, or while the
// output is not started.
#pragma once

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>
#include <mpg123.h>
#include <sndfile.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/mci/mci.h"

namespace mv::mci {

// Fills up to `frames` interleaved frames; fewer means the end.
class Mp3Stream {
 public:
  // nullptr with `error` set when the file is missing or holds no MP3 audio.
  static std::unique_ptr<Mp3Stream> Open(const std::filesystem::path& file, MCIERROR& error);
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  int Read(int16_t* out, int frames);
  void SeekMs(int64_t ms);

 private:
  struct Close {
    void operator()(mpg123_handle* h) const { mpg123_delete(h); }
  };
  std::unique_ptr<mpg123_handle, Close> handle_;
  int rate_ = 0;
  int channels_ = 0;
};

class WaveStream {
 public:
  static std::unique_ptr<WaveStream> Open(const std::filesystem::path& file, bool loop);
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  int Read(int16_t* out, int frames);

 private:
  sf_count_t ReadFrames(int16_t* out, int frames);
  // Back to the first frame; false when the file cannot be read from its start again.
  bool Rewind();

  struct Close {
    void operator()(SNDFILE* f) const { sf_close(f); }
  };
  std::filesystem::path path_;
  std::unique_ptr<SNDFILE, Close> file_;
  int format_ = 0;
  int rate_ = 0;
  int channels_ = 0;
  bool loop_ = false;
  bool floats_ = false;         // 32- or 64-bit float samples
  std::vector<float> scratch_;  // their frames on the way to 16 bits
};

// A disc's table of contents and a reader of its audio, 44.1 kHz stereo.
class CdDisc {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kSectorFrames = 588;  // 2352 bytes of 16-bit stereo
  static constexpr int kSectorsPerSecond = 75;

  // The drive named by MAROVINTA_CD_DEVICE (a device or a .cue image), else the default drive;
  // nullptr when there is none.
  static std::unique_ptr<CdDisc> Open();
  ~CdDisc();
  CdDisc(const CdDisc&) = delete;
  CdDisc& operator=(const CdDisc&) = delete;

  bool HasDisc() const { return !starts_.empty(); }
  int FirstTrack() const { return first_; }
  int LastTrack() const { return first_ + static_cast<int>(starts_.size()) - 1; }
  lsn_t TrackStart(int track) const { return starts_[track - first_]; }
  lsn_t DiscStart() const { return starts_.front(); }
  lsn_t DiscEnd() const { return end_; }  // lead-out, one past the last sector
  int TrackAt(lsn_t lsn) const;

  // Where play stands (the sector being played, or where it stopped).
  lsn_t Position() const { return pos_.load(); }
  // Plays [from, to) on the next reads.
  void SetRange(lsn_t from, lsn_t to);
  int Read(int16_t* out, int frames);

 private:
  CdDisc() = default;
  bool ReadSector(lsn_t lsn);

  CdIo_t* cdio_ = nullptr;
  cdrom_drive_t* drive_ = nullptr;
  cdrom_paranoia_t* paranoia_ = nullptr;
  int first_ = 0;
  std::vector<lsn_t> starts_;
  std::vector<bool> audio_;
  lsn_t end_ = 0;

  std::atomic<lsn_t> pos_{0};
  lsn_t to_ = 0;
  std::array<int16_t, kSectorFrames * 2> sector_{};
  int sector_used_ = kSectorFrames;  // frames of sector_ already played
};

}  // namespace mv::mci
