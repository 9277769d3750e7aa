#pragma once

// Numbers and times in ASCII digits (base/digits.h), under the names the backup has always used
// for them.

#include "backup/clock.h"
#include "base/digits.h"

namespace backup {

using base::Decimal;
using base::EventTime;
using base::Padded;
using base::TimeField;
using base::TimeText;

}  // namespace backup
