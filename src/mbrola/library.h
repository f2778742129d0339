// The state behind the library's entry points: the open database's renderer, the settings the
// caller changed and the last error. The entry points (entry_points.cpp) keep one instance,
// since the C interface has no handle to carry one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "mbrola/renderer.h"

namespace mbrola {

class Library {
  public:
    // The rate reported while no database is open.
    static constexpr int kDefaultRate = 16000;

    // 0, or a negative MBR_ERROR_ code when no renderer can open the database.
    int Init(const std::string& database);
    void Close();
    int Write(std::string_view text);
    int Flush();
    // Samples moved, 0 when none are ready, or a negative error code.
    int Read(int16_t* samples, int wanted);
    void Reset();

    int LastError() const { return error_.code; }
    const std::string& LastErrorText() const { return error_.text; }
    void SetNoError(bool no_error) { settings_.noError = no_error; }
    bool NoError() const { return settings_.noError; }
    void SetRate(int rate) { settings_.rate = rate > 0 ? rate : 0; }
    int Rate() const;
    void SetVolumeRatio(float ratio);
    float VolumeRatio() const { return settings_.volumeRatio; }
    // Line `index` of the database's description; empty past the last one.
    std::string DatabaseInfo(int index) const;
    bool Open() const { return renderer_ != nullptr; }

  private:
    int Fail(int code, std::string text);
    // Takes the renderer's error after a failed call and returns its code.
    int TakeRendererError();

    RenderSettings settings_;
    std::unique_ptr<Renderer> renderer_;
    RenderError error_;
};

}  // namespace mbrola
