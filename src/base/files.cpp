#include "base/files.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <new>
#include <system_error>

#include "base/ascii.h"
#include "base/utf8.h"
#ifdef _WIN32
#include "base/text_encoding.h"
#endif

namespace tova {
namespace {

namespace fs = std::filesystem;

// Windows' own numbers, which stand here so that the rule that reads them holds on any system.
constexpr u32 kReparsePointAttribute = 0x400;
constexpr u32 kSymbolicLinkTag = 0xA000000C;
constexpr u32 kJunctionTag = 0xA0000003;
#ifdef _WIN32
static_assert(kReparsePointAttribute == FILE_ATTRIBUTE_REPARSE_POINT);
static_assert(kSymbolicLinkTag == IO_REPARSE_TAG_SYMLINK);
static_assert(kJunctionTag == IO_REPARSE_TAG_MOUNT_POINT);
#endif

#ifdef _WIN32
std::error_code in_c_runtime_terms(std::error_code code) {
  constexpr std::pair<DWORD, std::errc> kSame[] = {
      {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
      {ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory},
      {ERROR_ACCESS_DENIED, std::errc::permission_denied},
      {ERROR_SHARING_VIOLATION, std::errc::permission_denied},
      {ERROR_LOCK_VIOLATION, std::errc::permission_denied},
      {ERROR_WRITE_PROTECT, std::errc::read_only_file_system},
      {ERROR_NOT_ENOUGH_MEMORY, std::errc::not_enough_memory},
      {ERROR_OUTOFMEMORY, std::errc::not_enough_memory},
      {ERROR_HANDLE_DISK_FULL, std::errc::no_space_on_device},
      {ERROR_DISK_FULL, std::errc::no_space_on_device},
      {ERROR_FILE_EXISTS, std::errc::file_exists},
      {ERROR_ALREADY_EXISTS, std::errc::file_exists},
      {ERROR_DIRECTORY, std::errc::not_a_directory},
      {ERROR_DIR_NOT_EMPTY, std::errc::directory_not_empty},
      {ERROR_FILENAME_EXCED_RANGE, std::errc::filename_too_long},
      {ERROR_INVALID_NAME, std::errc::invalid_argument},
  };
  if (code.category() != std::system_category()) return code;
  for (const auto& [system, c_runtime] : kSame) {
    if (static_cast<DWORD>(code.value()) == system) return std::make_error_code(c_runtime);
  }
  return code;
}
#else
std::error_code in_c_runtime_terms(std::error_code code) { return code; }
#endif

// The reason is the cause, so that what could not be done and why can be told apart.
tl::unexpected<Error> io_failure(std::string_view action, const Path& path, std::error_code cause) {
  return tl::unexpected(
      Error(files::reason(cause)).wrapped(fmt::format("cannot {} {}", action, path_to_utf8(path))));
}

std::error_code last_error() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

// A write goes to a temporary file, which holds a lock for as long as it is being written, and
// is renamed onto the file's name only then. One without a lock was left by a write that was
// killed, and is in the way of every later write on a full disk, so each write removes those of
// its file first. The lock, which ends with the process, tells them apart, where the number of a
// process that has ended may already be another's.

#ifdef _WIN32

// Windows' lock is the handle itself: while the file is open, nobody opens it with a share mode
// of none, as `remove_if_abandoned` does. The rename needs no share mode beyond deleting.
std::FILE* create_file(const Path& path, std::error_code& error) {
  std::error_code ignored;
  fs::remove(path, ignored);
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = {static_cast<int>(GetLastError()), std::system_category()};
    return nullptr;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) CloseHandle(handle);
  std::FILE* const file = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
  if (file == nullptr) {
    if (descriptor >= 0) _close(descriptor);
    error = std::make_error_code(std::errc::too_many_files_open);
  }
  return file;
}

bool flush_to_disk(std::FILE* file) { return _commit(_fileno(file)) == 0; }
std::FILE* open_for_reading(const Path& path) { return _wfopen(path.c_str(), L"rb"); }
bool seek(std::FILE* file, u64 offset) {
  return std::in_range<__int64>(offset) &&
         _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}
unsigned long process_id() { return GetCurrentProcessId(); }

std::error_code rename_durably(const Path& from, const Path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  return {static_cast<int>(GetLastError()), std::system_category()};
}

std::error_code visit_windows_folder(const Path& folder,
                                     const std::function<bool(const files::FolderEntry&)>& visit) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    // Only where not even "." matches, as in an empty drive.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return {};
    return {static_cast<int>(GetLastError()), std::system_category()};
  }
  bool visiting = true;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = found.dwFileAttributes;
    const DWORD reparse_tag =
        attributes & FILE_ATTRIBUTE_REPARSE_POINT ? found.dwReserved0 : DWORD{0};
    visiting =
        visit({.path = folder / name,
               .is_link = files::is_link_reparse_point(attributes, reparse_tag),
               .is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
               .is_file = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0});
  } while (visiting && FindNextFileW(search, &found));
  const DWORD ended = visiting ? GetLastError() : DWORD{ERROR_NO_MORE_FILES};
  FindClose(search);
  if (ended == ERROR_NO_MORE_FILES) return {};
  return {static_cast<int>(ended), std::system_category()};
}

// The link itself is opened, never what it leads to, for its reparse tag.
bool is_link_on_disk(const Path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return false;
  }
  const HANDLE handle = CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // A reparse point that cannot be read may lead anywhere: it is taken for a link.
  if (handle == INVALID_HANDLE_VALUE) return true;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  const bool read =
      GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) != 0;
  CloseHandle(handle);
  return !read || files::is_link_reparse_point(tag.FileAttributes, tag.ReparseTag);
}

// As the system names the file at the end of the path, links followed, with names spelt as on
// the disk: a folder and a link to it give the same.
std::optional<Path> final_path_on_disk(const Path& path) {
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  std::wstring name(GetFinalPathNameByHandleW(handle, nullptr, 0, kFlags), L'\0');
  const DWORD length =
      name.empty()
          ? 0
          : GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()), kFlags);
  CloseHandle(handle);
  if (length == 0 || length >= name.size()) return std::nullopt;
  name.resize(length);
  return Path(std::move(name));
}

// Opened with a share mode of none, it is the one handle: no writer has it, nor can open it now,
// and closing it removes it. A link is opened itself, never its target.
void remove_if_abandoned(const Path& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

#else

// Never through a link that a game may have left under the temporary's name: only a new file.
// Another writer's `remove_if_abandoned` may find it between its creation and its lock, and remove
// it: then it is made again.
std::FILE* create_file(const Path& path, std::error_code& error) {
  constexpr int kTries = 8;
  for (int tries = 0; tries < kTries; ++tries) {
    std::error_code ignored;
    fs::remove(path, ignored);
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      error = last_error();
      return nullptr;
    }
    struct stat status {};
    // A file system without locks leaves the file unlocked, and one unlocked there is never
    // removed.
    const bool removed =
        flock(descriptor, LOCK_EX) == 0 && fstat(descriptor, &status) == 0 && status.st_nlink == 0;
    if (!removed) {
      std::FILE* const file = fdopen(descriptor, "wb");
      if (file == nullptr) {
        error = last_error();
        close(descriptor);
      }
      return file;
    }
    close(descriptor);
  }
  error = std::make_error_code(std::errc::resource_unavailable_try_again);
  return nullptr;
}

bool flush_to_disk(std::FILE* file) { return fsync(fileno(file)) == 0; }
pid_t process_id() { return getpid(); }

std::error_code rename_durably(const Path& from, const Path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return last_error();
  // The new name lives in the folder. Not every file system can flush one, and the file is whole
  // either way, so this is no failure.
  const int folder = open(to.has_parent_path() ? to.parent_path().c_str() : ".", O_RDONLY);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return {};
}

bool is_link_on_disk(const Path& path) {
  std::error_code error;
  return fs::is_symlink(path, error) && !error;
}

// What the listing tells of an entry; a link is followed to tell what it leads to, and where the
// file system does not say, the entry is looked at. An entry that cannot be looked at is none.
void set_kind(files::FolderEntry& entry, unsigned char type) {
  struct stat status {};
  if (type == DT_UNKNOWN) {
    if (lstat(entry.path.c_str(), &status) != 0) return;
    type = S_ISLNK(status.st_mode)   ? DT_LNK
           : S_ISDIR(status.st_mode) ? DT_DIR
           : S_ISREG(status.st_mode) ? DT_REG
                                     : DT_UNKNOWN;
  }
  entry.is_link = type == DT_LNK;
  if (entry.is_link) {
    if (stat(entry.path.c_str(), &status) != 0) return;
    type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
  }
  entry.is_folder = type == DT_DIR;
  entry.is_file = type == DT_REG;
}

std::optional<Path> final_path_on_disk(const Path& path) {
  std::error_code error;
  Path target = fs::canonical(path, error);
  if (error) return std::nullopt;
  return target;
}

// Its lock taken, and the name still its own, no writer has it: a writer holds its lock until it
// has renamed the file, and one that has just made it waits for the lock and then finds it gone.
void remove_if_abandoned(const Path& path) {
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0) return;
  if (S_ISLNK(named.st_mode)) {
    unlink(path.c_str());  // no writer's, and only the link goes
    return;
  }
  const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return;
  struct stat opened {};
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && fstat(descriptor, &opened) == 0 &&
      lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino) {
    unlink(path.c_str());
  }
  close(descriptor);
}

#endif

// The temporary of this process is ours alone.
Path temporary_for(const Path& path) {
  Path temporary = path;
  temporary += fmt::format(".{}.tmp", process_id());
  return temporary;
}

// Those of `path`'s temporaries, this process's own among them, that no writer holds.
void remove_abandoned_temporaries(const Path& path) {
  const std::string prefix = path_to_utf8(path.filename()) + '.';
  const Path folder = path.has_parent_path() ? path.parent_path() : Path(".");
  files::visit_folder(folder, [&](const files::FolderEntry& entry) {
    constexpr std::string_view kSuffix = ".tmp";
    const std::string name = path_to_utf8(entry.path.filename());
    if (name.size() <= prefix.size() + kSuffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(kSuffix))
      return true;
    const std::string_view number =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
    if (std::ranges::all_of(number, is_ascii_digit)) remove_if_abandoned(entry.path);
    return true;
  });
}

bool write_all(std::FILE* file, ByteSpan bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// `fill` writes the content into the temporary and gives whether it could. The temporary is
// renamed before it is closed, so that it holds its lock until then.
template <typename Fill>
std::error_code write_durably(const Path& temporary, const Path& path, Fill fill) {
  std::error_code error;
  std::FILE* const file = create_file(temporary, error);
  if (file == nullptr) return error;
  const bool written = fill(file) && std::fflush(file) == 0 && flush_to_disk(file);
  error = written ? rename_durably(temporary, path) : last_error();
  // Everything was flushed: what closing could fail at is done.
  std::fclose(file);
  return error;
}

template <typename Fill>
Result<> replace_file_through(const Path& path, Fill fill) {
  std::error_code error;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
  if (error) return io_failure("write", path, error);

  remove_abandoned_temporaries(path);
  // Named after the process, so that two copies of a game never write into one temporary file.
  const Path temporary = temporary_for(path);
  error = write_durably(temporary, path, fill);
  if (!error) return {};

  std::error_code ignored;
  fs::remove(temporary, ignored);
  return io_failure("write", path, error);
}

}  // namespace

Path path_from_utf8(std::string_view text) {
  const std::string valid = repair_utf8(text);
  return std::u8string(valid.begin(), valid.end());
}

std::string path_to_utf8(const Path& path) {
#ifdef _WIN32
  // A Windows name may hold an unpaired surrogate, on which the library's own conversion throws.
  return decode_wide_lossy(path.native());
#else
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
#endif
}

bool files::is_regular_file(const Path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

bool files::is_link_reparse_point(u32 attributes, u32 reparse_tag) {
  return (attributes & kReparsePointAttribute) != 0 &&
         (reparse_tag == kSymbolicLinkTag || reparse_tag == kJunctionTag);
}

const files::LinkAnswers& files::system_link_answers() {
  static const LinkAnswers kAnswers{.is_link = is_link_on_disk, .final_path = final_path_on_disk};
  return kAnswers;
}

bool files::links_out_of(const Path& path, const Path& folder, const LinkAnswers& answers) {
  if (!answers.is_link(path)) return false;
  const std::optional<Path> target = answers.final_path(path);
  if (!target) return true;
  const std::optional<Path> root = answers.final_path(folder);
  if (!root) return true;
  return std::ranges::mismatch(*root, *target).in1 != root->end();
}

std::string files::reason(std::error_code error) { return in_c_runtime_terms(error).message(); }

std::error_code files::visit_folder(const Path& folder,
                                    const std::function<bool(const FolderEntry&)>& visit) {
#ifdef _WIN32
  return visit_windows_folder(folder, visit);
#else
  // Through the system's listing rather than the C++ library's iterator, which took five times the
  // work and two more calls of the system to list a game of three files.
  DIR* const listing = opendir(folder.c_str());
  if (listing == nullptr) return last_error();
  std::error_code error;
  for (;;) {
    errno = 0;
    const dirent* const found = readdir(listing);
    if (found == nullptr) {
      if (errno != 0) error = last_error();
      break;
    }
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry{.path = folder / name};
    set_kind(entry, found->d_type);
    if (!visit(entry)) break;
  }
  closedir(listing);
  return error;
#endif
}

Result<u64> files::file_size(const Path& path) {
  std::error_code error;
  const u64 size = fs::file_size(path, error);
  if (error) return io_failure("read", path, error);
  return size;
}

Result<Bytes> read_whole_file(const Path& path, u64 max_bytes) {
  const u64 size = TOVA_TRY(files::file_size(path));
  if (size > max_bytes) {
    return io_failure("read", path, std::make_error_code(std::errc::file_too_large));
  }
  return read_file_range(path, 0, size);
}

namespace {

// Room for the bytes, once the file of `size` bytes is known to hold them.
Result<Bytes> room_to_read(const Path& path, u64 size, u64 offset, u64 length) {
  if (offset > size || length > size - offset) {
    return fail("cannot read {}: the file ends too early", path_to_utf8(path));
  }
  Bytes bytes;
  try {
    bytes.resize(length);
  } catch (const std::bad_alloc&) {
    return fail("cannot read {}: there is not enough memory for its {} bytes", path_to_utf8(path),
                length);
  }
  return bytes;
}

#ifndef _WIN32
// The size is the open file's, which the path may no longer name, and it fails as the size of the
// path would: a folder or a device is no file to read.
Result<Bytes> read_open_file(int descriptor, const Path& path, u64 offset, u64 length) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return io_failure("read", path, last_error());
  if (!S_ISREG(status.st_mode)) {
    const std::errc kind =
        S_ISDIR(status.st_mode) ? std::errc::is_a_directory : std::errc::not_supported;
    return io_failure("read", path, std::make_error_code(kind));
  }
  Bytes bytes = TOVA_TRY(room_to_read(path, static_cast<u64>(status.st_size), offset, length));
  for (size_t done = 0; done < bytes.size();) {
    errno = 0;
    const ssize_t got = pread(descriptor, bytes.data() + done, bytes.size() - done,
                              static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return io_failure("read", path, last_error());
    done += static_cast<size_t>(got);
  }
  return bytes;
}
#endif

}  // namespace

#ifdef _WIN32
// Through the C library's files rather than a stream, whose first use sets up the locales: a tenth
// of the start's own work, for the three files that it reads.
Result<Bytes> read_file_range(const Path& path, u64 offset, u64 length) {
  Bytes bytes = TOVA_TRY(room_to_read(path, TOVA_TRY(files::file_size(path)), offset, length));
  errno = 0;
  std::FILE* const file = open_for_reading(path);
  const bool read = file != nullptr && seek(file, offset) &&
                    std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const std::error_code cause = last_error();
  if (file != nullptr) std::fclose(file);
  if (!read) return io_failure("read", path, cause);
  return bytes;
}
#else
// Through the descriptor alone, with the path looked up once: the C library's files asked the
// system for the size again and moved to the start before reading.
Result<Bytes> read_file_range(const Path& path, u64 offset, u64 length) {
  errno = 0;
  // Without waiting: a named pipe would hold the open until something wrote to it, where the
  // check of the open file refuses it at once.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return io_failure("read", path, last_error());
  auto bytes = read_open_file(descriptor, path, offset, length);
  close(descriptor);
  return bytes;
}
#endif

Result<> replace_file(const Path& path, ByteSpan bytes) {
  return replace_file_through(path, [&](std::FILE* file) { return write_all(file, bytes); });
}

Result<bool> create_new_file(const Path& path) {
  std::error_code error;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
  if (error) return io_failure("write", path, error);
#ifdef _WIN32
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = in_c_runtime_terms({static_cast<int>(GetLastError()), std::system_category()});
  } else {
    CloseHandle(handle);
  }
#else
  // A link under the name is taken as it stands, never followed: O_EXCL fails on any.
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    error = last_error();
  } else {
    close(descriptor);
  }
#endif
  if (!error) return true;
  // Windows refuses a folder under the name as it does a file that it may not write.
  std::error_code ignored;
  if (error == std::errc::file_exists || fs::exists(fs::symlink_status(path, ignored)))
    return false;
  return io_failure("write", path, error);
}

Result<> replace_file_with_copy(const Path& path, const Path& source, u64 max_bytes,
                                ByteSpan head) {
  const u64 size = TOVA_TRY(files::file_size(source));
  if (size > max_bytes) {
    return io_failure("copy", source, std::make_error_code(std::errc::file_too_large));
  }
  errno = 0;
  std::ifstream in(source, std::ios::binary);
  const u64 kept = std::min<u64>(head.size(), size);
  in.seekg(static_cast<std::streamoff>(kept));
  if (!in) return io_failure("read", source, last_error());
  return replace_file_through(path, [&](std::FILE* file) {
    constexpr size_t kPiece = size_t{1} << 20;
    Bytes piece(kPiece);
    if (!write_all(file, head.first(kept))) return false;
    for (u64 left = size - kept; left > 0;) {
      const auto length = static_cast<std::streamsize>(std::min<u64>(left, kPiece));
      in.read(reinterpret_cast<char*>(piece.data()), length);
      if (in.gcount() != length ||
          !write_all(file, ByteSpan(piece).first(static_cast<size_t>(length)))) {
        return false;
      }
      left -= static_cast<u64>(length);
    }
    // The copy may replace its own source, and Windows renames nothing onto a file that is open.
    in.close();
    return true;
  });
}

}  // namespace tova
