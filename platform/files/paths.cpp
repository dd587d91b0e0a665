#include "platform/files/paths.h"

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace mv::files {
namespace {

namespace fs = std::filesystem;

// One iconv descriptor per direction, kept for the life of the thread.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in`; a sequence that cannot be converted fails the whole text unless
  // `replacement` is given, which then stands for its first byte.
  std::optional<std::string> Run(std::string_view in, const char* replacement) {
    if (!ok()) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    while (src_left > 0) {
      char* dst = buf.data();
      size_t dst_left = buf.size();
      size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buf.data(), dst - buf.data());
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a cut sequence at the end): not convertible.
      if (!replacement) return std::nullopt;
      out += replacement;
      ++src;
      --src_left;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

  // Converts all of `in`, emitting what the conversion still holds back at its end; false when
  // `in` is not whole text of the encoding (also when it ends inside a character).
  bool Whole(std::string_view in, std::string& out) {
    out.clear();
    if (!ok()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buf[64];
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = buf;
    size_t dst_left = sizeof buf;
    if (iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &dst, &dst_left) == static_cast<size_t>(-1))
      return false;
    out.assign(buf, dst - buf);
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& FromCp932() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
Converter& ToCp932Converter() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

// One converter to UTF-8 per code page, kept for the life of the thread.
Converter& FromCodePage(int code_page) {
  thread_local std::map<int, std::unique_ptr<Converter>> converters;
  std::unique_ptr<Converter>& c = converters[code_page];
  if (!c) {
    const std::string name = code_page == kMacRoman ? "MACINTOSH" : "CP" + std::to_string(code_page);
    c = std::make_unique<Converter>("UTF-8", name.c_str());
  }
  return *c;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

fs::path HomeFolder() {
  std::string home = Env("HOME");
  return home.empty() ? fs::path("/") : fs::path(home);
}

// An XDG base folder: the variable when it holds an absolute path, else HOME + fallback.
fs::path XdgFolder(const char* var, const char* fallback) {
  fs::path p = Env(var);
  if (!p.empty() && p.is_absolute()) return p;
  return HomeFolder() / fallback;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

std::optional<std::string> ToUtf8Exact(std::string_view cp932) {
  return FromCp932().Run(cp932, nullptr);
}

std::string ToUtf8(std::string_view cp932) {
  return FromCp932().Run(cp932, "\xEF\xBF\xBD").value_or("");
}

std::optional<std::string> ToCp932(std::string_view utf8) {
  return ToCp932Converter().Run(utf8, nullptr);
}

std::vector<CodePageChar> CodePageChars(std::string_view text, int code_page) {
  constexpr size_t kLongest = 2;  // the double-byte pages
  Converter& c = FromCodePage(code_page);
  std::vector<CodePageChar> out;
  for (size_t i = 0; i < text.size();) {
    CodePageChar ch{"\xEF\xBF\xBD", 1};
    std::string utf8;
    for (size_t len = 1; len <= kLongest && i + len <= text.size(); ++len) {
      if (c.Whole(text.substr(i, len), utf8)) {
        ch = {std::move(utf8), len};
        break;
      }
    }
    out.push_back(std::move(ch));
    i += out.back().bytes;
  }
  return out;
}

fs::path CDriveRoot() {
  fs::path p = Env("MAROVINTA_C_DRIVE");
  if (!p.empty() && p.is_absolute()) return p;
  return XdgFolder("XDG_DATA_HOME", ".local/share") / "marovinta" / "c";
}

std::optional<fs::path> HostPath(std::string_view windows_path) {
  // Split after decoding: a CP932 trail byte may be 0x5C, the byte of "\".
  std::optional<std::string> text = ToUtf8Exact(windows_path);
  if (!text || text->size() < 2 || (*text)[1] != ':') return std::nullopt;
  if (text->find('\0') != std::string::npos) return std::nullopt;
  fs::path root;
  switch ((*text)[0]) {
    case 'C':
    case 'c':
      root = CDriveRoot();
      break;
    case 'Z':
    case 'z':
      root = "/";
      break;
    default:
      return std::nullopt;
  }
  std::vector<std::string> parts;
  std::string_view rest = std::string_view(*text).substr(2);
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view name = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.emplace_back(name);
  }
  fs::path out = root;
  for (const std::string& p : parts) out /= p;
  return out;
}

std::optional<std::string> WindowsPath(const fs::path& host_path) {
  std::error_code ec;
  fs::path abs = fs::absolute(host_path, ec);
  if (ec) return std::nullopt;
  std::string out = "Z:";
  for (const fs::path& part : abs.lexically_normal().relative_path()) {
    std::string name = part.native();
    if (name.empty() || name == ".") continue;
    if (name.find('\\') != std::string::npos) return std::nullopt;
    std::optional<std::string> cp = ToCp932(name);
    if (!cp) return std::nullopt;
    out += '\\';
    out += *cp;
  }
  if (out.size() == 2) out += '\\';
  return out;
}

fs::path ProgramFolder() {
  fs::path base;
  fs::path runtime = Env("XDG_RUNTIME_DIR");
  std::error_code ec;
  if (!runtime.empty() && runtime.is_absolute() && fs::is_directory(runtime, ec)) {
    base = runtime;
  } else {
    base = XdgFolder("XDG_CACHE_HOME", ".cache");
    fs::create_directories(base, ec);
  }
  fs::path folder = base / "marovinta";
  if (mkdir(folder.c_str(), 0700) != 0 && errno == EEXIST) {
    // Our own folder from an earlier run: keep it private.
    struct stat st {};
    if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
        (st.st_mode & 0077) != 0)
      chmod(folder.c_str(), 0700);
  }
  return folder;
}

std::string GetDirectory(std::string_view path) {
  const size_t cut = path.find_last_of("\\:");
  if (cut == std::string_view::npos) return {};
  std::string_view dir = path.substr(0, cut + 1);
  if (dir.ends_with('\\')) dir.remove_suffix(1);
  return std::string(dir);
}

std::string ProgramFolderWindows() {
  return WindowsPath(ProgramFolder()).value_or("");
}

}  // namespace mv::files
