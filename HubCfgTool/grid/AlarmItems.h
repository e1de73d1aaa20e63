#pragma once
// The alarm settings of a remote unit: the judgement time (how long a value must stay outside
// its limits before it counts as an alarm), whose choices depend on the module and the
// recording interval, and the signal the pulse module's alarm watches.
#include <vector>

#include "grid/PUPGPDropDownList.h"

class PGPAlarmCondition : public PUPGPDropDownList {
  public:
    PGPAlarmCondition(std::wstring name, std::wstring description);

    // The choices of a module kind (0 the default list, 1-2, 3-4, 5 filtered by the interval
    // in whole minutes). The value is not touched.
    void SetChoices(int mode, int interval);
    // The 21 choices restricted by the interval: multiples of it (at least one interval) with
    // preheat; without preheat multiples of it capped at 10 s, every value with averaging.
    void SetChoicesForInterval(int interval, bool preheat, bool averaging);
    // An int is kept; any other type becomes 600.
    void SetValue(const PropValue& v) override;

  protected:
    void Fill(const std::vector<int>& seconds);
};

// The voltage module's judgement time: a type of its own so that its dialog can tell it apart.
class PGPAlarmConditionKVX848VT : public PGPAlarmCondition {
  public:
    using PGPAlarmCondition::PGPAlarmCondition;
};

class PGPAlarmConditionKVX848Lx : public PGPAlarmCondition {
  public:
    using PGPAlarmCondition::PGPAlarmCondition;
    // 1 to 60 minutes.
    void SetMinuteChoices();
};

// The seconds list a fill leaves (exposed for the tables of the tests).
std::vector<int> AlarmConditionSeconds(int mode, int interval);
std::vector<int> AlarmConditionSecondsForInterval(int interval, bool preheat, bool averaging);

class PGPAlarmMonitored : public PUPGPDropDownList {
  public:
    PGPAlarmMonitored(std::wstring name, std::wstring description);
};
