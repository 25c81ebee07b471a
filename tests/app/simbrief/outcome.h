#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include <QByteArray>
#include <QString>

namespace skyquill::simbrief::testing {

// What fetching and reading a flight plan comes to: the two entries, a
// status other than 200 (which the import ignores), or a failure.
struct Outcome {
  enum class Kind { Entries, Status, Failure };
  Kind kind = Kind::Failure;
  QString clearanceLimit{};
  QString route{};
  int status = 0;
  std::string failure{};  // the description; in expectations, a part of it
};

inline Outcome yields(const QString& clearanceLimit, const QString& route) {
  return {.kind = Outcome::Kind::Entries, .clearanceLimit = clearanceLimit, .route = route};
}
inline Outcome returnsStatus(int status) { return {.kind = Outcome::Kind::Status, .status = status}; }
inline Outcome failsWith(std::string part) { return {.kind = Outcome::Kind::Failure, .failure = std::move(part)}; }

// Whether `actual` is what `expected` asks for; a failure matches when its
// description contains the expected part, case-insensitively.
bool matches(const Outcome& actual, const Outcome& expected);
std::ostream& operator<<(std::ostream& out, const Outcome& outcome);

// readFlightPlan on a body, as an outcome.
Outcome readOutcome(const QByteArray& body, const QByteArray& contentType);

// fetchFlightPlan(pilotId) against baseUrl (through SKYQUILL_SIMBRIEF_URL),
// run to its end, then readFlightPlan on a 200 response.
Outcome fetchOutcome(const QString& baseUrl, const QString& pilotId = QStringLiteral("1234567"));

// The same, waiting at most `wait`; nothing when the fetch is still under
// way by then (it runs on to its end unobserved).
std::optional<Outcome> fetchOutcomeWithin(std::chrono::milliseconds wait, const QString& baseUrl);

}  // namespace skyquill::simbrief::testing
