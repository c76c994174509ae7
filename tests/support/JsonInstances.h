#pragma once

#include <nlohmann/json.hpp>

// The JSON value's member functions are compiled once, in the support library (JsonInstances.cpp),
// rather than again in every test program that builds or reads a value: they were a quarter of a
// test program's compile time. The test programs include this through their precompiled header.
extern template class nlohmann::basic_json<>;
