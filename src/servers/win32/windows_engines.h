// The engines a Windows player has: the SAPI 5 library's voices for type 5, the SAPI 5.4
// library's for type 54, and the SAPI 4 engines for every other type but 3.
#pragma once

#include "servers/engine_set.h"
#include "servers/win32/com_sapi4_engine.h"
#include "servers/win32/com_sapi5_engine.h"

namespace servers::win32 {

class WindowsEngines : public EngineSet {
  public:
    Sapi5Engine& Sapi5() override { return sapi5_; }
    Sapi5Engine& Sapi54() override { return sapi54_; }
    Sapi4Engine& Sapi4() override { return sapi4_; }

  private:
    ComSapi5Engine sapi5_{kSapi5};
    ComSapi5Engine sapi54_{kSapi54};
    ComSapi4Engine sapi4_;
};

}  // namespace servers::win32
