// Files written for the user at a path the user chose: a screenshot, a run's summary, trace or
// recording, a shared picture. Each is a regular file put in place whole: the bytes go to a
// temporary file beside it, which is flushed, closed and renamed over the target only when every
// write, the flush and the close succeeded. A full disk or a vanished folder therefore leaves the
// old file (or none) and a reason, never a cut file that looks complete.
//
// What may be at the path beforehand: nothing, a regular file (replaced), or a symbolic link that
// leads to a regular file; then the link is kept and the file it leads to is replaced, in that
// file's own folder. Anything else is refused before a byte is written: a folder, a device, a
// pipe, a socket, a link to one of those or a link that leads nowhere. A device or a pipe is
// refused rather than written to, so the same path never means "a file" in one run and "a
// stream" in another; standard output has its own name on the command line ("-").
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

struct OutputError {
    // One line: what failed, the path and the system's reason.
    std::string message;
    // The errno of the failing step; EISDIR or EINVAL for a refused path (a folder, or another
    // kind of file, is in the way).
    int code = 0;
};

// The file that writing path would replace: path itself, or where its symbolic links lead. Empty
// (with error set) when path is refused, or when its folder does not exist or is not a folder.
std::string OutputTarget(const std::string& path, OutputError* error = nullptr);

// A file written in pieces (a recording, a trace) and put in place at the end.
class OutputFile {
public:
    // Checks the path and opens the temporary file; nullptr (with error set) when either fails.
    static std::unique_ptr<OutputFile> Create(const std::string& path, OutputError* error);
    // Without a successful Commit the temporary file is removed and the target left as it was.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends bytes straight to the temporary file (no buffer: a crash keeps everything written
    // so far there). False once any write has failed; later writes are skipped and Commit fails
    // with the first failure.
    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Flushes, closes and renames the temporary file over the target. False (with error set, the
    // temporary removed and the target untouched) when any step, or any earlier write, failed.
    bool Commit(OutputError* error);
    bool failed() const { return failed_; }
    const std::string& temporaryPath() const { return temp_; }

    // The calls that flush and close the temporary file (fsync and close). Tests replace them to
    // stand in for a disk that reports a failure only there: the last blocks of a full disk, a
    // network folder.
    static inline int (*flushCall)(int fd) = nullptr;
    static inline int (*closeCall)(int fd) = nullptr;

private:
    OutputFile() = default;
    void Fail(const char* step);

    std::string path_;
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool failed_ = false;
    bool committed_ = false;
    OutputError error_;
};

// The whole file at once.
bool WriteOutputFile(const std::string& path, const void* data, std::size_t size,
                     OutputError* error);

}  // namespace engine
