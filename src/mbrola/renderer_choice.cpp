// The renderers, in the order they are asked. A database in the program's own format names
// itself in its first bytes; any other file is taken for a real MBROLA database, which the
// system's `mbrola` program renders, so the pipe renderer stays last.
#include "mbrola/renderer_choice.h"

#include "mbrola/diphone_renderer.h"
#include "mbrola/diphone_voice.h"
#include "mbrola/regular_file.h"
#ifndef _WIN32
#include "mbrola/pipe_renderer.h"
#endif

namespace mbrola {
namespace {

bool IsDiphoneVoice(std::string_view head) {
    return head.starts_with(kDiphoneVoiceMagic);
}

std::unique_ptr<Renderer> OpenDiphoneVoice(const std::string& database,
                                           const RenderSettings& settings, std::string& error) {
    return DiphoneRenderer::Open(database, settings, error);
}

#ifndef _WIN32
bool AnyFile(std::string_view) {
    return true;
}

std::unique_ptr<Renderer> OpenPipe(const std::string& database, const RenderSettings& settings,
                                   std::string& error) {
    return PipeRenderer::Open("mbrola", database, settings, error);
}
#endif

// On Windows an MBROLA voice of the real format is spoken by the real mbrola.dll, in place of
// this library: there is no mbrola program to hand it to.
constexpr RendererKind kRendererKinds[] = {
    {"diphone voice", IsDiphoneVoice, OpenDiphoneVoice},
#ifndef _WIN32
    {"mbrola program", AnyFile, OpenPipe},
#endif
};

// The first bytes of a regular file; false when it cannot be read (a folder, a pipe).
bool ReadHead(const std::string& path, std::string& head) {
    std::vector<uint8_t> bytes;
    if (!ReadRegularFile(path, kDatabaseHeadSize, bytes)) return false;
    head.assign(bytes.begin(), bytes.end());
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
