// A response read as it arrives, from arbitrary bytes cut at arbitrary
// places: the outcome never depends on where the bytes were cut, and the
// body never passes its limit.
#include "fuzz_support.h"

#include "core/http_response_reader.h"

#include <algorithm>
#include <vector>

namespace {

using namespace skyquill;
using skyquill::fuzz::require;

// What one reading ended in. Two readings count as equal only when state, failure, status and body
// all match, which is what the defaulted comparison checks.
struct Read {
  HttpResponseReader::State state;
  HttpResponseReader::Failure failure;
  int status;
  QByteArray body;
  friend bool operator==(const Read&, const Read&) = default;
};

// The cuts must be in ascending order and inside the bytes, because each piece is sliced from the
// previous cut. Equal cuts give an empty piece, so the reader is also handed nothing now and then.
Read readIn(const QByteArray& bytes, const std::vector<qsizetype>& cuts, bool thenClose,
            const HttpResponseReader::Limits& limits) {
  HttpResponseReader reader(limits);
  qsizetype from = 0;
  for (qsizetype cut : cuts) {
    reader.read(QByteArrayView(bytes).sliced(from, cut - from));
    from = cut;
  }
  reader.read(QByteArrayView(bytes).sliced(from));
  if (thenClose) reader.endOfStream();
  require(!reader.limits().maxBodyBytes || reader.body().size() <= *reader.limits().maxBodyBytes,
          "the body passed its limit");
  // In the other states the status is recorded as 0, so whatever the reader holds for it then has
  // no part in the comparison.
  const bool headRead =
      reader.state() == HttpResponseReader::State::Body || reader.state() == HttpResponseReader::State::Done;
  return {reader.state(), reader.failure(), headRead ? reader.status() : 0, reader.body()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const HttpResponseReader::Limits limits{.maxHeadBytes = data.ConsumeIntegralInRange<qint64>(0, 300),
                                          .maxBodyBytes = data.ConsumeIntegralInRange<qint64>(0, 300)};
  const bool thenClose = data.ConsumeBool();
  std::vector<qsizetype> cuts(data.ConsumeIntegralInRange<size_t>(0, 8));
  for (qsizetype& cut : cuts) cut = data.ConsumeIntegral<uint16_t>();
  const std::string rest = data.ConsumeRemainingBytesAsString();
  const QByteArray response(rest.data(), qsizetype(rest.size()));
  // The cuts were drawn before the response's length was known, so they are folded into it: 25 in
  // a response of 10 bytes becomes 5. An empty response is kept away from the modulo by zero.
  for (qsizetype& cut : cuts) cut = response.isEmpty() ? 0 : cut % response.size();
  std::sort(cuts.begin(), cuts.end());
  std::vector<qsizetype> everyByte;
  // Starts at 1 because readIn reads the rest after the last cut: 3 bytes need only the cuts 1 and
  // 2.
  for (qsizetype i = 1; i < response.size(); ++i) everyByte.push_back(i);

  const Read whole = readIn(response, {}, thenClose, limits);
  require(readIn(response, cuts, thenClose, limits) == whole, "cutting the bytes changed the outcome");
  require(readIn(response, everyByte, thenClose, limits) == whole, "reading byte by byte changed the outcome");
  return 0;
}
