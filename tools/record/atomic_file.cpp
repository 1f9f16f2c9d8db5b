/*
 * Creates a uniquely named temporary beside the target, offers a stdio stream onto it, and at
 * commit flushes, syncs, closes and renames it, in that order. A non-empty temporary_ means this
 * object still has a file to remove; the moves, discard() and commit() keep to that. Failures
 * become a FileError built from errno.
 */
#include "atomic_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace recording {

namespace {

std::string reasonOf(int error) { return std::strerror(error); }

} // namespace

// The base is initialised first, so the message is built from both arguments before they are moved
// from.
FileError::FileError(std::filesystem::path path, std::string reason)
    : std::runtime_error(path.string() + ": " + reason), path_(std::move(path)),
      reason_(std::move(reason)) {}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
    // Found now rather than at the rename, after the work of writing.
    std::error_code ignored;
    if (!target_.has_filename() || std::filesystem::is_directory(target_, ignored))
        throw FileError(target_, reasonOf(EISDIR));
    // Beside the target, so that the rename stays on one file system. O_EXCL and the process
    // id keep concurrent writers of the same target apart; 0666 lets the umask decide.
    static unsigned serial = 0;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary_ = target_;
        // With target a.gif, process 12 and serial 0 this gives a.gif.part-12-0; the next attempt
        // ends in -1.
        temporary_ += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; other errors would recur under a new
        // name.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int error = errno;
        temporary_.clear();
        throw FileError(target_, reasonOf(error));
    }
    stream_.reset(::fdopen(fd, "wb"));
    if (!stream_) {
        // Kept before the clean-up calls, which may change errno. The destructor does not run for
        // a constructor that throws, hence the explicit discard().
        const int error = errno;
        ::close(fd);
        discard();
        throw FileError(target_, reasonOf(error));
    }
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)),
      stream_(std::move(other.stream_)) {
    // A moved-from path has an unspecified value; left as it is, the source's destructor could
    // unlink the file now owned here.
    other.temporary_.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temporary_ = std::move(other.temporary_);
        stream_ = std::move(other.stream_);
        other.temporary_.clear();
    }
    return *this;
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() noexcept {
    stream_.reset();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void AtomicFile::complete() {
    std::FILE* f = stream_.get();
    // A stream already closed makes this a no-op, so commit() can follow an explicit complete().
    if (f == nullptr) return;
    errno = 0;
    int error = 0;
    // An earlier failed write leaves only the stream's error flag, its errno long gone, so EIO
    // stands in.
    if (std::fflush(f) != 0 || std::ferror(f) != 0) error = errno != 0 ? errno : EIO;
    if (error == 0 && ::fsync(::fileno(f)) != 0) error = errno;
    // fclose is the last place a write error can show.
    if (std::fclose(stream_.release()) != 0 && error == 0) error = errno;
    if (error != 0) {
        discard();
        throw FileError(target_, reasonOf(error));
    }
}

void AtomicFile::commit() {
    if (temporary_.empty()) throw FileError(target_, "already committed");
    complete();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        discard();
        throw FileError(target_, reasonOf(error));
    }
    // The temporary name no longer exists: the destructor has nothing to unlink, and a second
    // commit() is refused.
    temporary_.clear();
}

} // namespace recording
