/*
 * Builds a folder under a temporary name beside its target and puts it in place only on commit().
 * The constructor checks the target and makes the temporary folder, file() opens files inside it,
 * and commit() syncs and renames it. A non-empty temporary_ means there is still a folder to
 * remove; once it is empty, file() and commit() throw and the destructor does nothing.
 */
#include "atomic_directory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recording {

namespace fs = std::filesystem;

namespace {

// "r/", "r/." and "r" all name the folder r.
fs::path folderName(const fs::path& path) {
    // Normalising turns "r/." into "r/", whose file name is empty; its parent path is then "r".
    fs::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal;
}

fs::path resolved(const fs::path& path) {
    std::error_code ignored;
    // Links are resolved in the part of the path that exists, so a target not yet made can be
    // compared too.
    const fs::path absolute = fs::weakly_canonical(fs::absolute(path, ignored), ignored);
    return absolute.empty() ? path.lexically_normal() : folderName(absolute);
}

bool isEmptyFolder(const fs::path& path) {
    std::error_code error;
    // A folder that cannot be read counts as not empty.
    return fs::is_empty(path, error) && !error;
}

} // namespace

AtomicDirectory::AtomicDirectory(fs::path target, const Check& replaceable)
    : target_(folderName(target)) {
    if (target_.empty() || target_ == target_.root_path() || target_.filename() == "." ||
        target_.filename() == "..")
        throw FileError(target, "not a folder that can be written");
    std::error_code error;
    // The link itself is looked at, so a symbolic link to a folder is refused as not a directory.
    const fs::file_status status = fs::symlink_status(target_, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) throw FileError(target_, std::strerror(ENOTDIR));
        if (!isEmptyFolder(target_) && !replaceable(target_))
            throw FileError(target_, "a folder that this program did not write stands there");
        replacing_ = true;
    }
    // Beside the target, so that the rename stays on one file system; 0777 lets the umask
    // decide.
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = target_;
        temporary_ += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        if (::mkdir(temporary_.c_str(), 0777) == 0) return;
        // A name already taken moves on to the next serial; other errors end the search.
        if (errno != EEXIST) break;
    }
    const int reason = errno;
    temporary_.clear();
    throw FileError(target_, std::strerror(reason));
}

AtomicDirectory::~AtomicDirectory() { discard(); }

void AtomicDirectory::discard() noexcept {
    if (temporary_.empty()) return;
    std::error_code ignored;
    fs::remove_all(temporary_, ignored);
    temporary_.clear();
}

bool AtomicDirectory::holds(const fs::path& path) const {
    const fs::path normal = path.lexically_normal();
    if (!normal.has_filename() || normal.filename() == "." || normal.filename() == "..")
        return false;
    // Only direct children count: for target "r", "r/a" is held and "r/b/a" is not. A bare name is
    // looked up in the current folder.
    return resolved(normal.parent_path().empty() ? "." : normal.parent_path()) == resolved(target_);
}

AtomicFile AtomicDirectory::file(const fs::path& name) const {
    if (temporary_.empty()) throw FileError(target_, "already committed");
    // Leading folders in the name are dropped, so "x/a.png" becomes "a.png" in the temporary
    // folder.
    return AtomicFile(temporary_ / name.filename());
}

void AtomicDirectory::commit() {
    if (temporary_.empty()) throw FileError(target_, "already committed");
    const auto fail = [&](int reason) {
        discard();
        throw FileError(target_, std::strerror(reason));
    };
    // The folder's entries reach the disk before the folder is put in place.
    const int fd = ::open(temporary_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(errno);
    const int synced = ::fsync(fd);
    // Saved at once, because close may change errno.
    const int syncError = errno;
    ::close(fd);
    if (synced != 0) fail(syncError);

    if (!replacing_ || isEmptyFolder(target_)) {
        // rename replaces an empty folder in one step.
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
        temporary_.clear();
        return;
    }
    // One step that swaps the two folders; the old one then goes under the temporary name.
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) ==
        0) {
        // After the swap the temporary name holds the old folder, so this removes that one.
        discard();
        return;
    }
    // Only these two errors lead to the two-step way below.
    if (errno != EINVAL && errno != ENOSYS) fail(errno);
    // A file system without the swap: the old folder steps aside first.
    fs::path aside = target_;
    aside += ".old-" + std::to_string(::getpid());
    if (::rename(target_.c_str(), aside.c_str()) != 0) fail(errno);
    // If the new folder cannot move in, the old one is renamed back before the new one is
    // discarded.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int reason = errno;
        ::rename(aside.c_str(), target_.c_str());
        fail(reason);
    }
    // The new folder is in place, so discard() is pointed at the old one.
    temporary_ = aside;
    discard();
}

} // namespace recording
