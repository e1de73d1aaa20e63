#pragma once
// Records of one radio group ("1F" unless named, ID 7/8, channel 3) for the route page's tests.
#include <string>

#include "params/PrmBase.h"

inline PrmRepeater RouteRepeater(std::uint32_t serial, int number, int route) {
    PrmRepeater r;
    r.serial = serial;
    r.ident = {{7, 8}, L"1F", 3, 0};
    r.number = static_cast<std::uint8_t>(number);
    r.route = static_cast<std::uint8_t>(route);
    return r;
}

inline PrmRemote RouteUnit(std::uint32_t serial, int number, int repeater, const wchar_t* name,
                           const std::wstring& group = L"1F") {
    PrmRemote u;
    u.serial = serial;
    u.groupId = {7, 8};
    u.groupName = group;
    u.channel = 3;
    u.unitNumber = number;
    u.repeaterNumber = repeater;
    u.name = name;
    u.recordingInterval = 600;
    return u;
}
