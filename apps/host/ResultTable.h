#pragma once

#include "platform/base/Variant.h"

#include <ostream>
#include <string>

namespace host {
class HostTestSequence;
}

namespace zhost {

// The table a run prints on the standard output. It is a library of its own, so that its
// tests can compare it in-process with the report and the saved results of runs on a virtual
// clock.

// "<ID>\t<status>" for each element, then "\t<key>\t<value>\t<unit>\t<verdict>" for each of
// its measurements; the status of an element is "passed", "failed", "not rated", "skipped",
// "aborted" or "not run". As in the report and the saved results, a result not rated passed or
// failed shows no values, and a measurement's verdict is the one the report prints, in lower
// case: "passed", "failed", either followed by " (stored)", or empty where no rating gave one.
// Returns whether every element passed.
bool PrintResults(const host::HostTestSequence& sequence, std::ostream& out);

// The value of a measurement as the result view shows it, with "." decimals; text values as
// they are; a verdict (a Boolean) as the column the checklist view checks, "passed" or
// "failed"; empty when there is none.
std::string MeasurementValueText(const plat::Variant& value);

} // namespace zhost
