#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace recording {

// An output that could not be created, written or put in place.
class FileError : public std::runtime_error {
public:
    FileError(std::string target, std::string reason);
    // The name as the user gave it, or "standard output".
    const std::string& target() const { return target_; }
    const std::string& reason() const { return reason_; }

private:
    std::string target_;
    std::string reason_;
};

// Outputs that cannot all be had as named: two of them go to the same file.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One output a user named, written exactly where the name leads:
// - a regular file (also one reached through symbolic links, or one not there yet) appears
//   only when complete: it is written under a temporary name beside it, which keeps its mode,
//   owner and group, and put in place when the run succeeds; a file with several hard links
//   is rewritten in place instead, so that every link sees the new contents;
// - a character or block device, a FIFO, and "-" (standard output) are written straight;
// - a name that leads to the file that is already standard output or standard error is
//   written through that stream, so that the shell's redirection (say `>>log`) holds.
// Writes are buffered; the first write the system refuses throws FileError at once.
class FolderOutput;

class Output {
public:
    Output(std::string option, std::string name);
    // A file of `folder`, written into its temporary folder: `file` is a bare file name.
    Output(std::string option, FolderOutput& folder, const std::string& file);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(std::string_view bytes);
    void write(std::span<const std::uint8_t> bytes);
    // For encoders that call back from C code, through which nothing may throw: false once a
    // write has failed; check() then throws the failure.
    bool put(const void* bytes, std::size_t size) noexcept;
    void check() const;

    // Whether the output can go back over what it wrote, as video containers do to patch
    // sizes in: a file can (it is written under a temporary), a device, a FIFO or standard
    // output cannot.
    bool seekable() const { return kind_ == Kind::file; }
    // Writes out what is buffered and moves the write position as lseek does. The new
    // position, or -1 when the output cannot seek or the move failed (check() then throws).
    std::int64_t seek(std::int64_t offset, int whence) noexcept;

    const std::string& option() const { return option_; }
    const std::string& name() const { return name_; }
    // The name in messages: the name, or "standard output".
    std::string shownName() const;

    // What the name leads to; which one, and where, is settled when the output is named.
    enum class Kind { file, stream, standardStream };
    // A file, a FIFO, standard output: what two outputs must not share. Devices have none.
    struct Identity {
        enum class Of { nothing, standardOutput, inode, path } of = Of::nothing;
        dev_t device = 0;
        ino_t inode = 0;
        std::filesystem::path path;
        bool operator==(const Identity&) const = default;
    };
    const Identity& identity() const { return identity_; }

private:
    friend class Outputs;
    void resolveExisting(const struct stat& st);
    void resolveNew();
    void open();
    void complete();
    void place();
    void discard() noexcept;
    bool flush() noexcept;
    [[noreturn]] void fail(int error) const;
    void rewriteInPlace();

    std::string option_;
    std::string name_;
    Kind kind_ = Kind::file;
    Identity identity_;
    int resolveError_ = 0;       // why the name leads nowhere, reported by open()
    std::filesystem::path path_; // where the name leads, symbolic links followed
    bool exists_ = false;        // a file to replace: keep its mode, owner and group
    mode_t mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    bool inPlace_ = false;           // several hard links: rewrite the file itself
    int standardFd_ = -1;            // 1 or 2 for a standard stream
    FolderOutput* folder_ = nullptr; // the folder output this file belongs to

    int fd_ = -1;
    int dirFd_ = -1; // a file's folder, for the temporary
    std::string temporary_;
    int slot_ = -1; // the temporary as tracked for the signal handlers
    std::vector<char> buffer_;
    std::size_t buffered_ = 0;
    int error_ = 0; // the first failed write's errno
};

// A folder a user named, made complete or not at all: its files are written into a hidden
// temporary folder beside it, which is put in its place when the run succeeds, swapped with a
// folder standing there (which is then removed). A folder standing there is replaced only
// when it is empty or `replaceable` says it holds what an earlier run wrote.
class FolderOutput {
public:
    using Replaceable = std::function<bool(const std::filesystem::path& folder)>;
    FolderOutput(std::string option, std::string name, Replaceable replaceable);
    ~FolderOutput();
    FolderOutput(const FolderOutput&) = delete;
    FolderOutput& operator=(const FolderOutput&) = delete;

    const std::string& option() const { return option_; }
    const std::string& name() const { return name_; }
    const Output::Identity& identity() const { return identity_; }
    // Whether `name` leads to a file directly inside this folder: an output named so belongs
    // in it (see Outputs::addFile).
    bool holds(const std::string& name) const;

private:
    friend class Output;
    friend class Outputs;
    void open();
    void place();
    void discard() noexcept;
    [[noreturn]] void fail(int error) const;

    std::string option_;
    std::string name_;
    Replaceable replaceable_;
    Output::Identity identity_;
    int resolveError_ = 0;
    std::filesystem::path path_; // the folder's real path (or as named, while not there)
    bool exists_ = false;
    mode_t mode_ = 0;
    int dirFd_ = -1; // the folder's parent
    std::string temporary_;
    int temporaryFd_ = -1; // the temporary folder, where the files are made
    int slot_ = -1;
};

// The outputs of one run: every output goes through here, so that no two go to the same file,
// none is touched before all can be opened, and either all appear or none.
class Outputs {
public:
    Outputs() = default;
    ~Outputs(); // removes every temporary not put in place
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    // Names an output; `option` names it in messages ("--png"), `name` is a path or "-" for
    // standard output. Touches nothing yet. Throws UsageError when it would go to the same
    // file as an output named before (under any name that leads there).
    Output& add(std::string option, std::string name);
    // Names a folder output (see FolderOutput); UsageError as add().
    FolderOutput& addFolder(std::string option, std::string name,
                            FolderOutput::Replaceable replaceable);
    // A file of `folder`: `name` is a bare file name, or a name folder.holds() accepts.
    // UsageError when the folder already has a file of that name.
    Output& addFile(FolderOutput& folder, std::string option, const std::string& name);
    // Opens every output added since the last call: creates the temporaries, opens devices
    // and FIFOs (waiting for a FIFO's reader). Throws FileError.
    void open();
    // Writes out what is buffered and syncs every file, then puts them all in place, the
    // folders last, with SIGINT, SIGTERM and SIGHUP held. Throws FileError; then nothing new
    // is in place, barring a failure between two renames.
    void commit();

private:
    void checkUnique(const Output::Identity& id, const std::string& option,
                     const std::string& name) const;

    std::vector<std::unique_ptr<FolderOutput>> folders_;
    std::vector<std::unique_ptr<Output>> outputs_; // destroyed first: a folder's files too
};

} // namespace recording
