// The renderers, in the order they are asked. A database in the program's own format names
// itself in its first bytes; any other file is taken for a real MBROLA database, which the
// system's `mbrola` program renders, so the pipe renderer stays last.
#include "mbrola/renderer_choice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mbrola/diphone_renderer.h"
#include "mbrola/diphone_voice.h"
#include "mbrola/pipe_renderer.h"

namespace mbrola {
namespace {

bool AnyFile(std::string_view) {
    return true;
}

bool IsDiphoneVoice(std::string_view head) {
    return head.starts_with(kDiphoneVoiceMagic);
}

std::unique_ptr<Renderer> OpenDiphoneVoice(const std::string& database,
                                           const RenderSettings& settings, std::string& error) {
    return DiphoneRenderer::Open(database, settings, error);
}

std::unique_ptr<Renderer> OpenPipe(const std::string& database, const RenderSettings& settings,
                                   std::string& error) {
    return PipeRenderer::Open("mbrola", database, settings, error);
}

constexpr RendererKind kRendererKinds[] = {
    {"diphone voice", IsDiphoneVoice, OpenDiphoneVoice},
    {"mbrola program", AnyFile, OpenPipe},
};

// The first bytes of a regular file; false when it cannot be read (a folder, a pipe).
bool ReadHead(const std::string& path, std::string& head) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    head.resize(kDatabaseHeadSize);
    const ssize_t got = ::read(fd, head.data(), head.size());
    ::close(fd);
    if (got < 0) return false;
    head.resize(static_cast<size_t>(got));
    return true;
}

const RendererKind* KindOf(std::string_view head) {
    for (const RendererKind& kind : kRendererKinds) {
        if (kind.recognises(head)) return &kind;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<Renderer> OpenRenderer(const std::string& database, const RenderSettings& settings,
                                       std::string& error) {
    std::string head;
    if (!ReadHead(database, head)) {
        error = "cannot read the database " + database;
        return nullptr;
    }
    const RendererKind* kind = KindOf(head);
    if (kind == nullptr) {
        error = "no renderer for the database " + database;
        return nullptr;
    }
    return kind->open(database, settings, error);
}

const char* RendererKindOf(std::string_view head) {
    const RendererKind* kind = KindOf(head);
    return kind == nullptr ? "" : kind->name;
}

}  // namespace mbrola
