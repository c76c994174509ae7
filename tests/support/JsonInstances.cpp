/*
 * Instantiates the JSON value's members, which the header's extern declaration leaves to the
 * linker.
 */
#include "support/JsonInstances.h"

template class nlohmann::basic_json<>;
