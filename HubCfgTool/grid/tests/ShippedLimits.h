#pragma once
// The registration limits as the program reads them at start-up (7 groups), for the time of a
// test; the limits before are restored afterwards.
#include "app/AppStartup.h"

class ShippedLimits {
  public:
    ShippedLimits() : saved_(TheAppLimits()) { SetAppLimits(ReadAppLimits()); }
    ~ShippedLimits() { SetAppLimits(saved_); }

  private:
    AppLimits saved_;
};
