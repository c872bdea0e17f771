// The benchmark's report: one line per measure with its target and whether
// the figure met it.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Measure {
  std::string name;
  std::string value;
  std::string target;  // empty: reported only
  bool met = true;
  const char* missWord = "SLOW";  // "SLOW" for times, "OVER" for counts and sizes
};

class Report {
 public:
  // A figure with no target of its own.
  void Note(const std::string& name, const std::string& value);
  // A time measured against a limit: met when value <= limit.
  void Time(const std::string& name, double ms, double limitMs, const std::string& target);
  // A count or size measured against a limit: met when value <= limit.
  void Amount(const std::string& name, double value, const std::string& unit, double limit, const std::string& target);
  // A rate measured against a floor: met when value >= minimum.
  void Rate(const std::string& name, double value, const std::string& unit, double minimum, const std::string& target);
  // A measure that could not be taken at all counts as a miss.
  void Failed(const std::string& name, const std::string& why);

  void Print() const;
  int Misses() const;

 private:
  std::vector<Measure> measures_;
};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace bench
