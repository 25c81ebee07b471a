/*
 * Runs a flight plan fetch from a test and reduces whatever comes of it to one Outcome that can be
 * compared and printed. fetchCatching turns the reply or exception into a FetchResult, outcomeOf
 * sorts that by kind, and the body of a 200 reply goes on through readOutcome. Both fetching
 * functions set SKYQUILL_SIMBRIEF_URL for the whole process and leave it set, so the address of
 * the latest call stays in force.
 */
#include "outcome.h"

#include <memory>
#include <optional>
#include <variant>

#include <QTest>

#include <qcoro/qcorotask.h>

#include "core/detached_task.h"
#include "simbrief/flight_plan_reading.h"
#include "simbrief/flight_plan_request.h"

namespace skyquill::simbrief::testing {
namespace {

using FetchResult = std::variant<std::monostate, HttpReply, std::string>;

// QCoro::waitFor never returns when the awaited task throws, so the failure
// is caught inside and handed out as a value.
QCoro::Task<FetchResult> fetchCatching(QString pilotId) {
  try {
    std::optional<HttpReply> response = co_await fetchFlightPlan(std::move(pilotId));
    // An empty optional is turned into failure text as well, so outcomeOf has no third case to
    // handle.
    if (!response) co_return std::string("gave way to a later fetch");
    co_return std::move(*response);
  } catch (const SimbriefError& error) {
    co_return std::string(error.what());
  } catch (const std::exception& error) {
    co_return std::string("unexpected exception: ") + error.what();
  }
}

// Both parameters are taken by value: the coroutine frame holds its own share of the result, so
// the write is still valid after fetchOutcomeWithin has given up and returned.
QCoro::Task<> fetchInto(QString pilotId, std::shared_ptr<std::optional<FetchResult>> result) {
  *result = co_await fetchCatching(std::move(pilotId));
}

Outcome outcomeOf(const FetchResult& result) {
  if (const auto* failure = std::get_if<std::string>(&result)) {
    return {.kind = Outcome::Kind::Failure, .failure = *failure};
  }
  // The result must hold a reply by now; on the monostate std::get throws std::bad_variant_access.
  const auto& response = std::get<HttpReply>(result);
  // The body of any other status is not read, so a 404 carrying a valid plan still comes out as
  // status 404.
  if (response.status != 200) return returnsStatus(response.status);
  return readOutcome(response.body, response.contentType);
}

}  // namespace

// Only the fields that belong to the shared kind are compared. The failure check is one-sided:
// "refused" as expectation matches "Connection refused", but not the other way round.
bool matches(const Outcome& actual, const Outcome& expected) {
  if (actual.kind != expected.kind) return false;
  switch (actual.kind) {
    case Outcome::Kind::Entries:
      return actual.clearanceLimit == expected.clearanceLimit && actual.route == expected.route;
    case Outcome::Kind::Status:
      return actual.status == expected.status;
    case Outcome::Kind::Failure:
      return QString::fromStdString(actual.failure)
          .contains(QString::fromStdString(expected.failure), Qt::CaseInsensitive);
  }
  return false;
}

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::Entries:
      return out << "entries {clearanceLimit \"" << outcome.clearanceLimit.toStdString() << "\", route \""
                 << outcome.route.toStdString() << "\"}";
    case Outcome::Kind::Status:
      return out << "status " << outcome.status;
    case Outcome::Kind::Failure:
      return out << "failure \"" << outcome.failure << "\"";
  }
  return out;
}

Outcome readOutcome(const QByteArray& body, const QByteArray& contentType) {
  try {
    // Only SimbriefError becomes an outcome here; any other exception passes on to the caller,
    // since outcomeOf runs outside fetchCatching.
    const FlightPlanEntries entries = readFlightPlan(body, contentType);
    return yields(entries.clearanceLimit, entries.route);
  } catch (const SimbriefError& error) {
    return {.kind = Outcome::Kind::Failure, .failure = error.what()};
  }
}

Outcome fetchOutcome(const QString& baseUrl, const QString& pilotId) {
  qputenv("SKYQUILL_SIMBRIEF_URL", baseUrl.toUtf8());
  return outcomeOf(QCoro::waitFor(fetchCatching(pilotId)));
}

std::optional<Outcome> fetchOutcomeWithin(std::chrono::milliseconds wait, const QString& baseUrl) {
  qputenv("SKYQUILL_SIMBRIEF_URL", baseUrl.toUtf8());
  // Shared with the fetch, which may outlive the wait.
  const auto result = std::make_shared<std::optional<FetchResult>>();
  startDetached(fetchInto(QStringLiteral("1234567"), result));
  // qWaitFor processes events while it polls, which lets the detached fetch make progress.
  if (!QTest::qWaitFor([&] { return result->has_value(); }, int(wait.count()))) return std::nullopt;
  return outcomeOf(**result);
}

}  // namespace skyquill::simbrief::testing
