#pragma once
// Standard output and standard error written into one file, so a test reads the lines of both
// in the order they were written.

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace quorvant::test_support {

class CapturedStreams {
public:
    CapturedStreams() {
        std::fflush(stdout);
        std::fflush(stderr);
        file_ = std::tmpfile();
        if (file_ == nullptr) throw std::runtime_error("no file for the captured streams");
        saved_out_ = ::dup(STDOUT_FILENO);
        saved_err_ = ::dup(STDERR_FILENO);
        ::dup2(::fileno(file_), STDOUT_FILENO);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~CapturedStreams() {
        give_back();
        std::fclose(file_);
    }
    CapturedStreams(const CapturedStreams&) = delete;
    CapturedStreams& operator=(const CapturedStreams&) = delete;

    // Both streams back where they were; gives everything written to them meanwhile.
    std::string give_back() {
        if (saved_out_ >= 0) {
            ::dup2(saved_out_, STDOUT_FILENO);
            ::dup2(saved_err_, STDERR_FILENO);
            ::close(saved_out_);
            ::close(saved_err_);
            saved_out_ = saved_err_ = -1;
        }
        std::string text;
        char buffer[4096];
        for (ssize_t n, at = 0; (n = ::pread(::fileno(file_), buffer, sizeof buffer, at)) > 0;
             at += n)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_out_ = -1;
    int saved_err_ = -1;
};

}  // namespace quorvant::test_support
