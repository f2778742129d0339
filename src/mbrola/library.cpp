/*
 * Passes each entry-point call to the renderer Init opened, and records every failure as the last
 * error. Calls made while no renderer is open fail with the state error. Errors stay until Reset
 * or the next Init clears them, and Close keeps them. Settings outlive Init and are handed to each
 * new renderer.
 */
#include "mbrola/library.h"

#include <cmath>

#include "mbrola/mbrola_api.h"
#include "mbrola/renderer_choice.h"

namespace mbrola {

int Library::Fail(int code, std::string text) {
    error_ = {code, std::move(text)};
    return code;
}

int Library::TakeRendererError() {
    error_ = renderer_->LastError();
    // A renderer that failed without a code or a text still yields a negative code and a readable
    // text.
    if (error_.code == 0) error_.code = MBR_ERROR_RENDERER;
    if (error_.text.empty()) error_.text = "the renderer failed";
    return error_.code;
}

int Library::Init(const std::string& database) {
    // The old renderer is gone before the new one opens. A failed open therefore leaves no
    // database open.
    Close();
    error_ = {};
    std::string why;
    renderer_ = OpenRenderer(database, settings_, why);
    if (!renderer_) return Fail(MBR_ERROR_DATABASE, why);
    return 0;
}

void Library::Close() {
    renderer_.reset();
}

int Library::Write(std::string_view text) {
    if (!renderer_) return Fail(MBR_ERROR_STATE, "no database is open");
    if (!renderer_->Write(text)) return TakeRendererError();
    return 0;
}

int Library::Flush() {
    if (!renderer_) return Fail(MBR_ERROR_STATE, "no database is open");
    if (!renderer_->Flush()) return TakeRendererError();
    return 0;
}

int Library::Read(int16_t* samples, int wanted) {
    if (!renderer_) return Fail(MBR_ERROR_STATE, "no database is open");
    // A null buffer or a count of 0 or less reads nothing and is not an error.
    if (samples == nullptr || wanted <= 0) return 0;
    const int got = renderer_->Read(samples, wanted);
    if (got < 0) return TakeRendererError();
    return got;
}

void Library::Reset() {
    if (renderer_) renderer_->Reset();
    error_ = {};
}

int Library::Rate() const {
    // A rate the caller set wins; otherwise the open database's rate is used, and 16000 when none
    // is open.
    if (settings_.rate > 0) return settings_.rate;
    return renderer_ ? renderer_->SampleRate() : kDefaultRate;
}

void Library::SetVolumeRatio(float ratio) {
    // A ratio that is not a positive number would silence or blow up every sample.
    settings_.volumeRatio = std::isfinite(ratio) && ratio > 0.0f ? ratio : 1.0f;
}

std::string Library::DatabaseInfo(int index) const {
    if (!renderer_ || index < 0) return {};
    const std::vector<std::string> lines = renderer_->DatabaseInfo();
    if (static_cast<size_t>(index) >= lines.size()) return {};
    return lines[static_cast<size_t>(index)];
}

}  // namespace mbrola
