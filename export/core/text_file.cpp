/*
 * Writes text to disk as Windows-1252 through a C file handle, turning a failed open, write, flush
 * or close into an exception that carries the system's reason.
 */
#include "export/core/text_file.h"

#include "host/core/cp1252.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace zenta {

TextFile::TextFile(std::filesystem::path path) : m_path(std::move(path)) {
    // Cleared first so that the message cannot show a code left by some earlier call.
    errno = 0;
    m_file.reset(std::fopen(m_path.c_str(), "wb"));
    if (!m_file)
        throw std::runtime_error("Não foi possível criar o arquivo " + m_path.string() + ": " +
                                 std::strerror(errno));
}

TextFile::~TextFile() {
    if (m_complete)
        return;
    m_file.reset();
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

void TextFile::check(bool ok, const char* action) {
    if (!ok)
        throw std::runtime_error(std::string("Não foi possível ") + action + " o arquivo " +
                                 m_path.string() + ": " + std::strerror(errno));
}

void TextFile::write(std::string_view text) {
    const std::string bytes = toWindows1252(text);
    errno = 0;
    check(std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) == bytes.size(), "gravar");
}

void TextFile::endLine() { write("\r\n"); }

void TextFile::close() {
    errno = 0;
    check(std::fflush(m_file.get()) == 0, "gravar");
    // Released before fclose, because the stream is gone even when fclose fails and the deleter
    // would close it a second time.
    std::FILE* file = m_file.release();
    check(std::fclose(file) == 0, "fechar");
    // Reached only when both steps worked; otherwise the destructor still removes the file.
    m_complete = true;
}

} // namespace zenta
