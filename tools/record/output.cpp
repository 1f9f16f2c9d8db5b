/*
 * Collects a run's outputs and puts them in place only when all are written: files and folders are
 * made as temporaries beside their targets, while streams and devices are written directly.
 * Outputs refuses two options that lead to the same place, open() makes the temporaries, put()
 * fills them through a buffer, and commit() completes every output before it places the first.
 * Files of a FolderOutput go into its temporary folder, which then takes the target's place whole,
 * so files come before folders both in commit() and on destruction. Whatever was not placed is
 * removed by discard().
 */
#include "output.h"

#include "interruption.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recording {

namespace {

// Size of each output's write buffer and of the chunks rewriteInPlace() copies.
constexpr std::size_t bufferSize = 64 * 1024;
constexpr int maxSymlinkHops = 40; // as the kernel allows

std::string reasonOf(int error) { return std::strerror(error); }

// Inode numbers repeat from one file system to the next, so the device has to match as well.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The standard stream (1 or 2) that is this very file or FIFO, or -1. Devices are written by
// name: a terminal or /dev/null shared with a stream is no file to lose.
int standardStreamOf(const struct stat& target) {
    // Standard output is tried first, so it is the answer when both streams lead to the same file.
    // A closed stream fails fstat and is passed over.
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && (S_ISREG(stream.st_mode) || S_ISFIFO(stream.st_mode)) &&
            sameFile(stream, target))
            return fd;
    }
    return -1;
}

// write() may take only part of the bytes, so the loop goes on from where it stopped, and a call
// broken off by a signal is repeated. error is set only when the result is false.
bool writeAll(int fd, const char* bytes, std::size_t size, int& error) noexcept {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A name for the temporary of `target` in its folder that is legal whatever the target's
// name: hidden, at most `nameMax` bytes, the target's name cut short (at a character) to fit.
std::string temporaryName(const std::string& target, long nameMax, unsigned serial) {
    // The process id keeps programs running side by side apart, the serial the temporaries of one
    // process. Target out.gif in process 123 with serial 0 becomes .out.gif.part-123-0.
    const std::string suffix = ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial);
    const std::size_t limit = static_cast<std::size_t>(nameMax);
    // The 1 is the leading dot. With a limit of 255 and the 11-byte suffix .part-123-0 there is
    // room for 243 bytes of the target's name; the comparison keeps the unsigned subtraction from
    // wrapping.
    const std::size_t room = limit > suffix.size() + 1 ? limit - suffix.size() - 1 : 0;
    std::size_t keep = std::min(target.size(), room);
    // target[keep] is the first byte cut off. If it continues a character, the cut moves back to
    // that character's start: with a two-byte character at 242 and 243, a keep of 243 drops to
    // 242.
    while (keep > 0 && keep < target.size() &&
           (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80)
        --keep; // not inside a UTF-8 sequence
    std::string name(1, '.');
    name.append(target, 0, keep);
    name.append(suffix);
    return name;
}

// Makes a temporary beside `target` in `dirFd` with `make` (which creates it exclusively and
// leaves errno on failure); returns its name, or "" with errno set.
template <typename Make>
std::string createTemporary(int dirFd, const std::string& target, Make make) {
    // fpathconf gives -1 when it fails or the folder has no limit; NAME_MAX serves then.
    long nameMax = ::fpathconf(dirFd, _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = NAME_MAX;
    // Counts on across calls, so no two attempts in this process try the same serial until it
    // wraps.
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryName(target, nameMax, serial++);
        if (make(name.c_str())) return name;
        // Only a name already taken is worth another try; any other error would come back with the
        // next name too.
        if (errno != EEXIST) break;
    }
    return {};
}

} // namespace

// The base class is initialised before the members, so the message is put together while both
// strings are still whole, and only then are they moved.
FileError::FileError(std::string target, std::string reason)
    : std::runtime_error(target + ": " + reason), target_(std::move(target)),
      reason_(std::move(reason)) {}

// Only finds out where the name leads. Nothing is created, and an error waits in resolveError_
// until open(), so that Outputs can compare identities before any file is touched.
Output::Output(std::string option, std::string name)
    : option_(std::move(option)), name_(std::move(name)) {
    if (name_ == "-") {
        kind_ = Kind::standardStream;
        standardFd_ = STDOUT_FILENO;
        identity_.of = Identity::Of::standardOutput;
        return;
    }
    struct stat st {};
    if (::stat(name_.c_str(), &st) == 0) {
        resolveExisting(st);
    } else if (errno == ENOENT) {
        // stat follows links, so ENOENT can mean a missing file or a link whose target is missing;
        // resolveNew() handles both.
        resolveNew();
    } else {
        resolveError_ = errno;
        identity_ = {Identity::Of::path, 0, 0, std::filesystem::path(name_).lexically_normal()};
    }
}

// Whatever the name leads to, through any links (also /proc/self/fd/N, which leads to pipes).
void Output::resolveExisting(const struct stat& st) {
    path_ = name_;
    if (S_ISDIR(st.st_mode)) {
        // This comes before the regular file case: if standard output is redirected to out.csv and
        // an option names out.csv too, a rename would part the name from the file the stream still
        // writes to.
        resolveError_ = EISDIR;
    } else if (const int stream = standardStreamOf(st); stream >= 0) {
        kind_ = Kind::standardStream;
        standardFd_ = stream;
    } else if (S_ISREG(st.st_mode)) {
        // The temporary goes beside the file itself, not beside a link to it.
        std::array<char, PATH_MAX> real{};
        if (::realpath(name_.c_str(), real.data()) == nullptr)
            resolveError_ = errno;
        else
            path_ = real.data();
        exists_ = true;
        // Mode, owner and group are kept for open(), which gives them to the temporary that
        // replaces this file.
        mode_ = st.st_mode & 07777;
        owner_ = st.st_uid;
        group_ = st.st_gid;
        // With further hard links a rename would leave the other names on the old contents, so the
        // file is rewritten instead.
        inPlace_ = st.st_nlink > 1;
    } else {
        kind_ = Kind::stream; // devices, FIFOs, sockets (which refuse to open)
    }
    // Any name found to be standard output shares the identity of "-", so the two clash. Devices
    // get no inode identity, as several outputs may share a terminal or /dev/null.
    if (standardFd_ == STDOUT_FILENO)
        identity_.of = Identity::Of::standardOutput;
    else if (!S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode))
        identity_ = {Identity::Of::inode, st.st_dev, st.st_ino, {}};
}

// A file still to be made: where the name, or the symbolic links it starts, lead.
void Output::resolveNew() {
    std::filesystem::path path = name_;
    // Each round follows one link and stops at the first name that does not exist, which is the
    // file to make. The links are followed by hand because realpath fails when the last part is
    // missing.
    for (int hops = 0; resolveError_ == 0; ++hops) {
        struct stat st {};
        if (!path.has_filename()) {
            resolveError_ = EISDIR; // "out/" names a folder
        } else if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) resolveError_ = errno;
            break;
        } else if (!S_ISLNK(st.st_mode) || hops == maxSymlinkHops) {
            resolveError_ = S_ISLNK(st.st_mode) ? ELOOP : EEXIST; // appeared meanwhile
        } else {
            std::array<char, PATH_MAX> link{};
            // readlink writes no terminating zero, so the path below is built from the length it
            // returns.
            const ssize_t n = ::readlink(path.c_str(), link.data(), link.size() - 1);
            if (n < 0) {
                resolveError_ = errno;
                break;
            }
            const std::filesystem::path to(std::string(link.data(), static_cast<std::size_t>(n)));
            // A relative link counts from the folder it lies in: out/latest.png leading to
            // runs/a.png becomes out/runs/a.png.
            path = to.is_absolute() ? to : path.parent_path() / to;
        }
    }
    path_ = path;
    // Known by its folder's real path and its name, so that two spellings of it meet.
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::array<char, PATH_MAX> real{};
    // The folder must exist already; a missing one is kept as the error that open() reports.
    if (resolveError_ == 0 && ::realpath(folder.c_str(), real.data()) == nullptr)
        resolveError_ = errno;
    identity_ = {Identity::Of::path, 0, 0,
                 resolveError_ == 0 ? std::filesystem::path(real.data()) / path.filename()
                                    : path.lexically_normal()};
}

// path_ is the bare file name because it is used relative to the folder's temporary, while the
// identity has the place the file will end up in. The folder must outlive this output, which keeps
// a pointer to it.
Output::Output(std::string option, FolderOutput& folder, const std::string& file)
    : option_(std::move(option)), name_((std::filesystem::path(folder.name()) / file).string()),
      path_(file), folder_(&folder) {
    identity_ = {Identity::Of::path, 0, 0, folder.path_ / file};
}

Output::~Output() { discard(); }

std::string Output::shownName() const {
    return name_ == "-" ? std::string("standard output") : name_;
}

void Output::fail(int error) const { throw FileError(shownName(), reasonOf(error)); }

void Output::open() {
    if (!buffer_.empty()) return; // open already
    if (resolveError_ != 0) fail(resolveError_);
    switch (kind_) {
    case Kind::standardStream: {
        // Finds a closed or read-only stream now instead of at the first write.
        const int flags = ::fcntl(standardFd_, F_GETFL);
        if (flags < 0) fail(errno);
        if ((flags & O_ACCMODE) == O_RDONLY) fail(EBADF);
        break;
    }
    case Kind::stream:
        // O_NOCTTY keeps a terminal from becoming the controlling one. Opening a FIFO waits here
        // until something reads from it.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) fail(errno);
        break;
    case Kind::file: {
        if (folder_ != nullptr) {
            // The folder's temporary has to exist first. Its descriptor is duplicated so that this
            // output and the folder can each close their own.
            folder_->open();
            dirFd_ = ::fcntl(folder_->temporaryFd_, F_DUPFD_CLOEXEC, 0);
        } else {
            std::filesystem::path folder = path_.parent_path();
            if (folder.empty()) folder = ".";
            // O_PATH is enough for a descriptor that only serves as the base of the *at calls, and
            // it needs no read permission on the folder.
            dirFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        if (dirFd_ < 0) fail(errno);
        // Created and tracked whole, so that a signal cannot leave it behind.
        const interruption::HeldSignals held;
        temporary_ = createTemporary(dirFd_, path_.filename().string(), [this](const char* name) {
            // O_EXCL gives createTemporary() the EEXIST it retries on, and O_RDWR lets
            // rewriteInPlace() read the contents back.
            fd_ = ::openat(dirFd_, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            return fd_ >= 0;
        });
        if (fd_ < 0) fail(errno);
        try {
            slot_ = interruption::track(dirFd_, temporary_.c_str());
        } catch (const std::runtime_error& e) {
            discard();
            throw FileError(shownName(), e.what());
        }
        if (exists_) {
            // Best effort: only the owner or root may hand a file to another owner.
            if ((owner_ != ::geteuid() || group_ != ::getegid()) &&
                ::fchown(fd_, owner_, group_) != 0) {
                // stays ours
            }
            // The mode is set after the owner because changing the owner can clear the set-user-ID
            // and set-group-ID bits.
            if (::fchmod(fd_, mode_) != 0) {
                const int error = errno;
                discard();
                fail(error);
            }
        }
        break;
    }
    }
    // Done last, since a non-empty buffer_ is what marks the output as open, both here and in
    // put().
    buffer_.resize(bufferSize);
}

// The first error stays in error_ and stops all later writing, so the buffer can be marked empty
// even when the write failed.
bool Output::flush() noexcept {
    if (error_ != 0) return false;
    const int fd = kind_ == Kind::standardStream ? standardFd_ : fd_;
    const bool ok = writeAll(fd, buffer_.data(), buffered_, error_);
    buffered_ = 0;
    return ok;
}

// Reports failure through its result and error_, never by an exception; write() and complete()
// turn the error into a FileError.
bool Output::put(const void* bytes, std::size_t size) noexcept {
    if (error_ != 0) return false;
    if (buffer_.empty()) { // not opened
        error_ = EBADF;
        return false;
    }
    const char* data = static_cast<const char*>(bytes);
    // With 65000 bytes waiting, another 1000 would pass 65536, so the 65000 are written first and
    // the buffer then holds the 1000.
    if (buffered_ + size > buffer_.size() && !flush()) return false;
    // A block that fills the buffer alone is written directly. Nothing can be waiting by now,
    // since anything buffered would have forced the flush above, so the order of bytes is kept.
    if (size >= buffer_.size()) {
        const int fd = kind_ == Kind::standardStream ? standardFd_ : fd_;
        return writeAll(fd, data, size, error_);
    }
    std::memcpy(buffer_.data() + buffered_, data, size);
    buffered_ += size;
    return true;
}

std::int64_t Output::seek(std::int64_t offset, int whence) noexcept {
    // Buffered bytes belong at the old position, so they are written before the move.
    if (!seekable() || fd_ < 0 || !flush()) return -1;
    const off_t at = ::lseek(fd_, offset, whence);
    if (at < 0) {
        error_ = errno;
        return -1;
    }
    return at;
}

void Output::write(std::string_view bytes) {
    if (!put(bytes.data(), bytes.size())) check();
}

void Output::write(std::span<const std::uint8_t> bytes) {
    if (!put(bytes.data(), bytes.size())) check();
}

void Output::check() const {
    if (error_ != 0) fail(error_);
}

// Everything written and, for a file, on the disk: where the last write errors show.
void Output::complete() {
    // The result can be ignored because check() throws for this failure as well as for an earlier
    // one.
    flush();
    check();
    if (kind_ == Kind::file) {
        // The contents reach the disk before place() gives them the target's name, so the name is
        // not moved to data that is still only in memory.
        if (::fsync(fd_) != 0) fail(errno);
        if (inPlace_) return; // read back by place()
    }
    if (fd_ >= 0) {
        // fd_ is cleared before the result is known: after a failed close discard() must not close
        // the number again, as it may belong to another file by then.
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0 && errno != EINTR) fail(errno);
    }
}

void Output::place() {
    // Streams have nothing to place, and an empty temporary_ means not opened or placed already.
    if (kind_ != Kind::file || temporary_.empty()) return;
    if (inPlace_) {
        rewriteInPlace();
    } else if (::renameat(dirFd_, temporary_.c_str(), dirFd_, path_.filename().c_str()) != 0) {
        fail(errno);
    }
    // The temporary's name is gone from here on; forgetting it keeps discard() from unlinking it.
    interruption::untrack(std::exchange(slot_, -1));
    temporary_.clear();
}

// The file keeps its inode, so every hard link sees the new contents. The space is taken
// before anything is overwritten, so a full disk leaves the old contents.
void Output::rewriteInPlace() {
    // Opened without O_TRUNC, so the old contents stay until the space is secured.
    const int target = ::openat(dirFd_, path_.filename().c_str(), O_WRONLY | O_CLOEXEC);
    if (target < 0) fail(errno);
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    int error = size < 0 ? errno : 0;
    // FALLOC_FL_KEEP_SIZE takes blocks without changing the file's length. An empty file is
    // skipped because fallocate refuses a length of 0, and a file system without the call goes on
    // with no reservation.
    if (error == 0 && size > 0 && ::fallocate(target, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        errno != EOPNOTSUPP)
        error = errno;
    std::vector<char> chunk(bufferSize);
    for (off_t at = 0; error == 0 && at < size;) {
        const ssize_t n = ::pread(fd_, chunk.data(), chunk.size(), at);
        // Reading 0 bytes before size is reached means the temporary is shorter than measured,
        // which counts as an I/O error.
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(target, chunk.data() + done,
                                       static_cast<std::size_t>(n - done), at + done);
            if (w < 0) {
                error = errno;
                break;
            }
            done += w;
        }
        at += n;
    }
    // Cuts off what remains of longer old contents: 10 KB written over 30 KB would otherwise keep
    // the last 20 KB.
    if (error == 0 && ::ftruncate(target, size) != 0) error = errno;
    if (error == 0 && ::fsync(target) != 0) error = errno;
    if (::close(target) != 0 && error == 0 && errno != EINTR) error = errno;
    // On failure the temporary stays open and named, and discard() removes it.
    if (error != 0) fail(error);
    ::close(std::exchange(fd_, -1));
    ::unlinkat(dirFd_, temporary_.c_str(), 0);
}

// Each member is reset as it is released, so the destructor may run this again after a failed
// open(). dirFd_ is closed last because unlinkat needs it and the tracked entry was registered
// with it.
void Output::discard() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) {
        ::unlinkat(dirFd_, temporary_.c_str(), 0);
        temporary_.clear();
    }
    interruption::untrack(std::exchange(slot_, -1));
    if (dirFd_ >= 0) ::close(std::exchange(dirFd_, -1));
}

Outputs::~Outputs() {
    outputs_.clear(); // a folder's files before the folder
    folders_.clear();
}

// Resolves the name as Output does: an existing folder is known by its inode, a new one by its
// parent's real path and its name. Making anything is left to open().
FolderOutput::FolderOutput(std::string option, std::string name, Replaceable replaceable)
    : option_(std::move(option)), name_(std::move(name)), replaceable_(std::move(replaceable)) {
    std::array<char, PATH_MAX> real{};
    struct stat st {};
    if (::stat(name_.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) resolveError_ = ENOTDIR;
        exists_ = true;
        mode_ = st.st_mode & 07777;
        identity_ = {Output::Identity::Of::inode, st.st_dev, st.st_ino, {}};
        if (::realpath(name_.c_str(), real.data()) != nullptr)
            path_ = real.data();
        else
            resolveError_ = errno;
        return;
    }
    resolveError_ = errno == ENOENT ? 0 : errno;
    std::filesystem::path named = name_;
    if (!named.has_filename()) named = named.parent_path(); // "report/"
    std::filesystem::path parent = named.parent_path();
    if (parent.empty()) parent = ".";
    // Only the last part may be missing: for a/b/report the folder a/b must exist.
    if (resolveError_ == 0 && ::realpath(parent.c_str(), real.data()) == nullptr)
        resolveError_ = errno;
    path_ = resolveError_ == 0 ? std::filesystem::path(real.data()) / named.filename() : named;
    identity_ = {Output::Identity::Of::path, 0, 0, path_};
}

FolderOutput::~FolderOutput() { discard(); }

void FolderOutput::fail(int error) const { throw FileError(name_, reasonOf(error)); }

// Tells whether a file of this name would lie directly in the folder, even before the folder
// exists; one in a subfolder of it does not count.
bool FolderOutput::holds(const std::string& name) const {
    const std::filesystem::path named = name;
    if (!named.has_filename() || named.filename() == "." || named.filename() == "..") return false;
    std::filesystem::path parent = named.parent_path();
    if (parent.empty()) parent = ".";
    std::array<char, PATH_MAX> real{};
    if (::realpath(parent.c_str(), real.data()) != nullptr) return path_ == real.data();
    // A folder not there yet ("report/" or "report"): as the constructor resolves its name.
    std::filesystem::path folder = parent.lexically_normal();
    // For report/x.png with no report yet, the parent is report and the folder above it is "."; if
    // that is really /work, /work/report is compared with path_.
    if (!folder.has_filename()) folder = folder.parent_path();
    std::filesystem::path above = folder.parent_path();
    if (above.empty()) above = ".";
    if (::realpath(above.c_str(), real.data()) != nullptr)
        return path_ == std::filesystem::path(real.data()) / folder.filename();
    // If the folder above is missing as well, only the spelling of the two names is left to
    // compare.
    return std::filesystem::path(name_).lexically_normal() == parent.lexically_normal();
}

void FolderOutput::open() {
    // Each file in the folder calls this from its own open(), so only the first call does the
    // work.
    if (temporaryFd_ >= 0) return;
    if (resolveError_ != 0) fail(resolveError_);
    // An empty folder may be replaced freely; one with contents only if replaceable_ is set and
    // accepts it.
    if (exists_ && !std::filesystem::is_empty(path_) && !(replaceable_ && replaceable_(path_)))
        throw FileError(name_, "a folder not written by this program is there");
    // The temporary is made in the parent, beside the target, so that a rename can put it in
    // place.
    dirFd_ = ::open(path_.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) fail(errno);
    const interruption::HeldSignals held;
    temporary_ = createTemporary(dirFd_, path_.filename().string(), [this](const char* name) {
        return ::mkdirat(dirFd_, name, 0777) == 0;
    });
    if (temporary_.empty()) fail(errno);
    try {
        slot_ = interruption::track(dirFd_, temporary_.c_str(), interruption::Entry::directory);
    } catch (const std::runtime_error& e) {
        discard();
        throw FileError(name_, e.what());
    }
    if (exists_ && ::fchmodat(dirFd_, temporary_.c_str(), mode_, 0) != 0) {
        const int error = errno;
        discard();
        fail(error);
    }
    // Opened for reading and not with O_PATH, because place() calls fsync on it.
    temporaryFd_ = ::openat(dirFd_, temporary_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (temporaryFd_ < 0) {
        const int error = errno;
        discard();
        fail(error);
    }
}

// The files are in place inside the temporary folder; it takes the folder's place whole.
void FolderOutput::place() {
    if (temporary_.empty()) return;
    // Puts the folder's own entries, the names of its files, on the disk before the swap.
    if (::fsync(temporaryFd_) != 0) fail(errno);
    const std::string target = path_.filename().string();
    std::string old; // where a folder that stood there went, to be removed
    if (!exists_) {
        // The exchange below needs both names to exist, so a new folder is simply renamed.
        if (::renameat(dirFd_, temporary_.c_str(), dirFd_, target.c_str()) != 0) fail(errno);
    } else if (::renameat2(dirFd_, temporary_.c_str(), dirFd_, target.c_str(), RENAME_EXCHANGE) ==
               0) {
        // After the exchange the old folder bears the temporary's name, and it is removed under
        // that name below.
        old = temporary_;
    } else {
        // File systems without the exchange: the old folder steps aside first.
        old = createTemporary(dirFd_, target, [this, &target](const char* name) {
            return ::renameat(dirFd_, target.c_str(), dirFd_, name) == 0;
        });
        if (old.empty()) fail(errno);
        if (::renameat(dirFd_, temporary_.c_str(), dirFd_, target.c_str()) != 0) {
            // Saved because moving the old folder back may change errno. temporary_ keeps its
            // name, so discard() still removes the new folder.
            const int error = errno;
            ::renameat(dirFd_, old.c_str(), dirFd_, target.c_str());
            fail(error);
        }
    }
    interruption::untrack(std::exchange(slot_, -1));
    temporary_.clear();
    if (!old.empty()) {
        // The new folder is in place already, so failing to remove the old one does not fail the
        // run.
        std::error_code ignored;
        std::filesystem::remove_all(path_.parent_path() / old, ignored);
    }
}

void FolderOutput::discard() noexcept {
    if (temporaryFd_ >= 0) ::close(std::exchange(temporaryFd_, -1));
    // Removed with everything in it, by path, since unlinkat takes away only an empty folder.
    if (!temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_.parent_path() / temporary_, ignored);
        temporary_.clear();
    }
    interruption::untrack(std::exchange(slot_, -1));
    if (dirFd_ >= 0) ::close(std::exchange(dirFd_, -1));
}

// Called before the newcomer is stored, so it is not compared with itself. A clash throws
// UsageError, worded by whether the two share standard output, the same name, or one file under
// two names.
void Outputs::checkUnique(const Output::Identity& id, const std::string& option,
                          const std::string& name) const {
    if (id.of == Output::Identity::Of::nothing) return;
    const auto clash = [&](const std::string& otherOption, const std::string& otherName) {
        if (id.of == Output::Identity::Of::standardOutput)
            throw UsageError(otherOption + " and " + option + " both write to standard output");
        if (otherName == name)
            throw UsageError(otherOption + " and " + option + " both name " + name);
        throw UsageError(otherOption + " " + otherName + " and " + option + " " + name +
                         " are the same file");
    };
    for (const auto& other : outputs_)
        if (other->identity() == id) clash(other->option(), other->name());
    for (const auto& other : folders_)
        if (other->identity() == id) clash(other->option(), other->name());
}

Output& Outputs::add(std::string option, std::string name) {
    auto output = std::make_unique<Output>(std::move(option), std::move(name));
    checkUnique(output->identity(), output->option(), output->name());
    // Stored only once it is known to be unique; on a clash the new object is destroyed as the
    // exception leaves.
    outputs_.push_back(std::move(output));
    return *outputs_.back();
}

FolderOutput& Outputs::addFolder(std::string option, std::string name,
                                 FolderOutput::Replaceable replaceable) {
    auto folder =
        std::make_unique<FolderOutput>(std::move(option), std::move(name), std::move(replaceable));
    checkUnique(folder->identity(), folder->option(), folder->name());
    folders_.push_back(std::move(folder));
    return *folders_.back();
}

Output& Outputs::addFile(FolderOutput& folder, std::string option, const std::string& name) {
    // Only the last part of the name is kept, so report/trace.csv becomes trace.csv directly in
    // the folder.
    const std::string file = std::filesystem::path(name).filename().string();
    auto output = std::make_unique<Output>(std::move(option), folder, file);
    checkUnique(output->identity(), output->option(), output->name());
    outputs_.push_back(std::move(output));
    return *outputs_.back();
}

void Outputs::open() {
    // Comes before the first temporary is made, so that none exists without the handlers.
    interruption::installHandlers(); // also for a run that writes only to streams
    for (const auto& folder : folders_)
        folder->open();
    for (const auto& output : outputs_)
        output->open();
}

void Outputs::commit() {
    // All outputs are completed before the first is placed, so a write error, such as a full disk,
    // leaves every file and folder target as it was.
    for (const auto& output : outputs_)
        output->complete();
    // Signals wait until all is placed, so an interruption cannot leave some targets new and
    // others old.
    const interruption::HeldSignals held;
    for (const auto& output : outputs_)
        output->place();
    // Folders go last: their files must have their final names inside the temporary folder before
    // it is swapped in.
    for (const auto& folder : folders_)
        folder->place();
}

} // namespace recording
