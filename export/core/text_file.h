#pragma once
// A route planner's text file being written: Windows-1252 bytes, CR LF after every line.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

namespace zenta {

class TextFile {
public:
    // Creates (or replaces) the file; throws std::runtime_error with the system's reason.
    explicit TextFile(std::filesystem::path path);
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    // A file that was neither closed nor kept is incomplete: it is removed, so that a planner
    // polling the folder never reads half a remittance.
    ~TextFile();

    const std::filesystem::path& path() const { return m_path; }

    // UTF-8 text, encoded on the way out.
    void write(std::string_view text);
    void endLine();
    void writeLine(std::string_view text) {
        write(text);
        endLine();
    }

    // Flushes and closes; throws when the data did not reach the file. After this the file
    // stays.
    void close();

private:
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    void check(bool ok, const char* action);

    std::filesystem::path m_path;
    std::unique_ptr<std::FILE, Close> m_file;
    bool m_complete = false;
};

} // namespace zenta
