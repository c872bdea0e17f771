/*
 * Collects benchmark figures as finished text with a verdict settled on entry, then prints them in
 * the order added and counts the misses. An empty target marks a line as informational: it shows
 * no verdict and is not counted.
 */
#include "bench/report.h"

#include <cstdarg>
#include <cstdio>

namespace bench {

// Text beyond 255 characters is cut off, as vsnprintf keeps room for the terminator.
std::string Format(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

void Report::Note(const std::string& name, const std::string& value) {
  measures_.push_back({name, value, "", true, ""});
}

void Report::Time(const std::string& name, double ms, double limitMs, const std::string& target) {
  // The limit is tested on the unrounded figure: 16.004 against 16 prints as 16.00 ms and still
  // misses.
  measures_.push_back({name, Format("%.2f ms", ms), target, ms <= limitMs, "SLOW"});
}

void Report::Amount(const std::string& name, double value, const std::string& unit, double limit,
                    const std::string& target) {
  // Whole values print without a fraction, 8.0 as 8; others keep three significant digits, 2.346
  // as 2.35.
  const std::string text = value == static_cast<double>(static_cast<long long>(value))
                               ? Format("%lld %s", static_cast<long long>(value), unit.c_str())
                               : Format("%.3g %s", value, unit.c_str());
  measures_.push_back({name, text, target, value <= limit, "OVER"});
}

void Report::Rate(const std::string& name, double value, const std::string& unit, double minimum,
                  const std::string& target) {
  measures_.push_back({name, Format("%.0f %s", value, unit.c_str()), target, value >= minimum, "SLOW"});
}

void Report::Failed(const std::string& name, const std::string& why) {
  // The non-empty target is what makes Misses count this line.
  measures_.push_back({name, why, "a figure", false, "FAILED"});
}

void Report::Print() const {
  for (const Measure& m : measures_) {
    const char* verdict = m.target.empty() ? "" : (m.met ? "ok" : m.missWord);
    std::printf("%-48s %-18s %-34s %s\n", m.name.c_str(), m.value.c_str(), m.target.c_str(), verdict);
  }
  std::fflush(stdout);
}

int Report::Misses() const {
  int misses = 0;
  for (const Measure& m : measures_) misses += m.target.empty() || m.met ? 0 : 1;
  return misses;
}

}  // namespace bench
