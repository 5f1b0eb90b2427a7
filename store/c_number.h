// Number conversions in the "C" locale, whatever locale a front end runs
// in: the files and dialogs always use "." as the decimal point.
#pragma once

namespace velk {

/// strtof in the "C" locale: the conversion "%f" makes into a float.
float StringToFloat(const char* text, char** end);

/// strtod in the "C" locale.
double StringToDouble(const char* text, char** end);

}  // namespace velk
