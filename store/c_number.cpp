// strtof and strtod bound to one "C" locale object.
#include "store/c_number.h"

#include <clocale>
#include <cstdlib>

#include <locale.h>

namespace velk {
namespace {

locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

}  // namespace

float StringToFloat(const char* text, char** end) { return strtof_l(text, end, CLocale()); }

double StringToDouble(const char* text, char** end) { return strtod_l(text, end, CLocale()); }

}  // namespace velk
