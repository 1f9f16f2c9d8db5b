#pragma once

#include "atomic_file.h"

#include <filesystem>
#include <functional>

namespace recording {

// A folder that appears under its name only when complete: its files are written into a
// temporary folder beside the target, which commit() puts in the target's place. Destroyed
// without a commit, the temporary folder and all in it are removed.
//
// A folder standing at the target is replaced only when it is empty or when `replaceable`
// says it holds what an earlier run wrote; anything else there is refused before any work.
class AtomicDirectory {
public:
    using Check = std::function<bool(const std::filesystem::path& folder)>;

    // Creates the temporary folder; throws FileError naming the target.
    AtomicDirectory(std::filesystem::path target, const Check& replaceable);
    AtomicDirectory(const AtomicDirectory&) = delete;
    AtomicDirectory& operator=(const AtomicDirectory&) = delete;
    ~AtomicDirectory();

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temporary_; }

    // Whether `path` names a file directly inside the target folder.
    bool holds(const std::filesystem::path& path) const;
    // A file of the folder, written in the temporary folder: `name` is a bare file name, or a
    // path that holds() accepts.
    AtomicFile file(const std::filesystem::path& name) const;

    // Syncs the temporary folder and puts it in the target's place, swapping it with a folder
    // standing there, which is then removed. Commit the folder's files first. On failure
    // removes the temporary folder and throws FileError naming the target.
    void commit();

private:
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool replacing_ = false;
};

} // namespace recording
