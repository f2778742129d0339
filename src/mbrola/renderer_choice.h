// Which renderer speaks a database: the first kind in the table of renderer_choice.cpp that
// recognises the database file's first bytes. A new renderer is one more row there.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "mbrola/renderer.h"

namespace mbrola {

// How many first bytes of the database file a kind is shown to recognise it.
constexpr size_t kDatabaseHeadSize = 64;

struct RendererKind {
    const char* name;
    // Whether the file whose first bytes (at most kDatabaseHeadSize) are `head` is this kind's.
    bool (*recognises)(std::string_view head);
    // Opens the renderer for the database at the native path `database`; null with `error` set
    // when it cannot.
    std::unique_ptr<Renderer> (*open)(const std::string& database, const RenderSettings& settings,
                                      std::string& error);
};

// Opens the renderer of the database file at the native path `database`. null, with `error`
// set, when the file cannot be read (only a regular file counts) or no renderer can open it.
std::unique_ptr<Renderer> OpenRenderer(const std::string& database, const RenderSettings& settings,
                                       std::string& error);

// The name of the kind that would open a file with these first bytes.
const char* RendererKindOf(std::string_view head);

}  // namespace mbrola
