#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace recording {

// A file that could not be created, written or put in place.
class FileError : public std::runtime_error {
public:
    FileError(std::filesystem::path path, std::string reason);
    const std::filesystem::path& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path path_;
    std::string reason_;
};

// A file that appears under its name only when complete: it is written under a temporary
// name in the target's folder and renamed over the target by commit(). Destroyed without a
// commit, the temporary is removed, so a writer that fails or throws leaves nothing behind.
class AtomicFile {
public:
    // Creates the temporary; throws FileError naming the target, also when the target is a
    // folder.
    explicit AtomicFile(std::filesystem::path target);
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Buffered stream onto the temporary; valid until commit(). Owned by this object.
    std::FILE* stream() const { return stream_.get(); }
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temporary_; }

    // Flushes, syncs to disk and closes the stream: where write errors (including any earlier
    // one on the stream) show. On failure removes the temporary and throws FileError naming
    // the target. Writers of several files complete them all before committing any.
    void complete();
    // Completes if not yet done, then renames over the target; on failure as complete().
    void commit();

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::unique_ptr<std::FILE, Closer> stream_;
};

} // namespace recording
