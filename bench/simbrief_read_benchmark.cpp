// Reads SimBrief-sized flight plans (1.4 and 1.9 MB) over and over and
// prints the median time, the same for python3's json.loads on the same bytes
// and for nlohmann's lexer alone (the least that reading with nlohmann would
// take), and the peak heap that one read adds on top of the body. Not a test:
// figures depend on the machine.
//
// The heap is counted by interposing malloc and friends (glibc), so both
// operator new and Qt's own allocations are seen.

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <QProcess>
#include <QTemporaryFile>

#include <nlohmann/json.hpp>

#include "plan_fixture.h"
#include "simbrief/flight_plan_reading.h"

// ---- Heap accounting -------------------------------------------------------

extern "C" {
// Wraps the allocator's entry points to keep a running total and a high-water mark, with the real
// work passed on to the glibc functions declared here. Each timed read sets the mark back to the
// current total and takes the difference afterwards. Reads are timed first in pooled rounds
// against python, then in one longer series for each way of reading. The counters cover the whole
// process, so allocations by another thread during a read count as well.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<long long> heapInUse{0};
std::atomic<long long> heapPeak{0};

// Adds a change in size and raises the peak if the new total passes it. fetch_add returns the
// total before the addition, so delta is added again: 100 in use and a delta of 50 give 150.
void account(long long delta) {
  const long long now = heapInUse.fetch_add(delta, std::memory_order_relaxed) + delta;
  long long peak = heapPeak.load(std::memory_order_relaxed);
  // A failed exchange loads the current peak into `peak`, so the loop ends once this total is
  // stored or another thread has recorded one at least as high.
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

// The size glibc really set aside, which can exceed the request. Taking it both on allocation and
// on release makes the two cancel out; null counts as 0.
long long usable(void* pointer) { return pointer ? (long long)malloc_usable_size(pointer) : 0; }

}  // namespace

extern "C" {
void* malloc(size_t size) {
  void* pointer = __libc_malloc(size);
  account(usable(pointer));
  return pointer;
}
void* calloc(size_t count, size_t size) {
  void* pointer = __libc_calloc(count, size);
  account(usable(pointer));
  return pointer;
}
void* realloc(void* old, size_t size) {
  // Must be read before the call, which may release the old block.
  const long long before = usable(old);
  void* pointer = __libc_realloc(old, size);
  // Null with a nonzero size means failure: the old block lives on and the total stays as it is.
  // With size 0 glibc frees the block and returns null, so its whole size is subtracted.
  if (pointer || size == 0) account(usable(pointer) - before);
  return pointer;
}
void free(void* pointer) {
  // The size can be asked only while the block is still allocated.
  account(-usable(pointer));
  __libc_free(pointer);
}
void* memalign(size_t alignment, size_t size) {
  void* pointer = __libc_memalign(alignment, size);
  account(usable(pointer));
  return pointer;
}
// Goes through the memalign above, which does the counting, so the block is counted once.
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  *out = memalign(alignment, size);
  return *out ? 0 : 12 /* ENOMEM */;
}
}

// ---- Measuring -------------------------------------------------------------

namespace {

using skyquill::simbrief::FlightPlanEntries;

struct Figures {
  double medianMs;
  double minMs;
  long long peakExtraBytes;
};

// Times `read` after a few untimed passes and reports the largest heap growth that one pass
// caused. The result of a pass is destroyed only after the peak has been taken, so the growth
// includes the result itself.
Figures measure(const std::function<FlightPlanEntries()>& read, int runs, std::vector<double>* allTimes = nullptr) {
  volatile qsizetype sink = 0;                                    // keeps the result alive
  for (int i = 0; i < 5; ++i) sink = sink + read().route.size();  // warm caches and the allocator
  std::vector<double> times;
  long long peakExtra = 0;
  for (int i = 0; i < runs; ++i) {
    const long long before = heapInUse.load();
    // Forgets earlier peaks and leaves out what is already in memory, such as the body: 2,000,000
    // bytes before and a peak of 2,050,000 give 50,000.
    heapPeak.store(before);
    const auto start = std::chrono::steady_clock::now();
    const FlightPlanEntries entries = read();
    const auto end = std::chrono::steady_clock::now();
    peakExtra = std::max(peakExtra, heapPeak.load() - before);
    sink = sink + entries.route.size() + entries.clearanceLimit.size();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  // Hands over the single times, so that a caller can pool several rounds and take one median over
  // them.
  if (allTimes) allTimes->insert(allTimes->end(), times.begin(), times.end());
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front(), peakExtra};
}

// What reading costs with a whole-document parse, for comparison.
FlightPlanEntries readWithWholeDocument(const QByteArray& body) {
  const auto plan = nlohmann::json::parse(body.begin(), body.end());
  // at() throws if a member is absent. The references point into `plan`, so both texts must be
  // copied out before it goes out of scope.
  const auto& route = plan.at("general").at("route").get_ref<const std::string&>();
  const auto& icao = plan.at("destination").at("icao_code").get_ref<const std::string&>();
  // fromStdString makes the copies, and section keeps the route up to its first space: "AAA BBB"
  // becomes "AAA".
  return {QString::fromStdString(icao), QString::fromStdString(route).section(u' ', 0, 0)};
}

// The parser's own cost with nothing built: what any nlohmann-based reading
// pays at least.
FlightPlanEntries lexOnly(const QByteArray& body) {
  // Returning true tells the parser to go on, so a valid body is read to its end while its values
  // are dropped.
  struct Ignore : nlohmann::json_sax<nlohmann::json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
  } ignore;
  nlohmann::json::sax_parse(body.begin(), body.end(), &ignore);
  // Empty entries, there only so that the function fits what measure expects.
  return {};
}

// python3's json.loads on the same bytes, timed inside python: the
// reference the reader is held to. Empty when python3 cannot be run.
std::vector<double> pythonLoadTimes(const QByteArray& body, int runs) {
  QTemporaryFile file;
  if (!file.open() || file.write(body) != body.size()) return {};
  // Python opens the file by name, so bytes still in Qt's buffer would be absent from what it
  // reads.
  file.flush();
  QProcess python;
  // Reading the file, starting the interpreter and three warm-up loads stay outside the timing.
  // After -c, sys.argv[1] is the file name and sys.argv[2] the number of runs.
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                           QStringLiteral("import json, sys, time\n"
                                                          "data = open(sys.argv[1], 'rb').read()\n"
                                                          "for _ in range(3): json.loads(data)\n"
                                                          "for _ in range(int(sys.argv[2])):\n"
                                                          "    start = time.perf_counter(); json.loads(data)\n"
                                                          "    print((time.perf_counter() - start) * 1000)\n"),
                                           file.fileName(), QString::number(runs)});
  if (!python.waitForFinished(120000) || python.exitCode() != 0) return {};
  std::vector<double> times;
  for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
    if (!line.isEmpty()) times.push_back(line.toDouble());
  return times;
}

// Sorts its own copy, so the caller's order is kept. An empty list gives 0, which is how absent
// python times show up in the table.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Rounds of reads and of python's loads taken in turn, so that both see the
// same load on a shared machine.
void compareWithPython(const char* label, const QByteArray& body) {
  constexpr int kRounds = 7;
  constexpr int kRunsPerRound = 15;
  std::vector<double> readTimes;
  std::vector<double> lexTimes;
  std::vector<double> pythonTimes;
  long long peakExtra = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Each round appends 15 times to the pool, so the final median is taken over 105 reads.
    const Figures figures =
        measure([&] { return skyquill::simbrief::readFlightPlan(body, "application/json; charset=utf-8"); },
                kRunsPerRound, &readTimes);
    peakExtra = std::max(peakExtra, figures.peakExtraBytes);
    measure([&] { return lexOnly(body); }, kRunsPerRound, &lexTimes);
    const std::vector<double> loads = pythonLoadTimes(body, kRunsPerRound);
    pythonTimes.insert(pythonTimes.end(), loads.begin(), loads.end());
  }
  const double read = median(readTimes);
  const double lex = median(lexTimes);
  const double python = median(pythonTimes);
  // The ratios divide by python's median, so 0.50 means half its time; without python times they
  // print as 0. Heap is given as a share of the body's size: 0.10 is a tenth of it.
  std::printf("%-10s %9.2f MB %10.2f ms %12.2f ms %8.2f %12.2f %10.2f ms %8.2f\n", label, body.size() / 1e6, read,
              python, python > 0 ? read / python : 0.0, double(peakExtra) / double(body.size()), lex,
              python > 0 ? lex / python : 0.0);
}

}  // namespace

int main() {
  using namespace skyquill::simbrief;
  // About 1.4 MB, the size of a long-haul plan, and about 1.9 MB.
  const QByteArray plan14 = testing::flightPlanJson(testing::kGeneralMember, testing::kDestinationMember,
                                                    /*navlogFixes=*/1070, /*briefingBytes=*/300'000);
  const QByteArray body = testing::flightPlanJson(testing::kGeneralMember, testing::kDestinationMember,
                                                  /*navlogFixes=*/1500, /*briefingBytes=*/350'000);
  // The two UTF-8 bytes of ü give way to two ASCII letters, so the body keeps its length and the
  // timings stay comparable.
  const QByteArray asciiBody = QByteArray(body).replace("\xC3\xBC", "ue");  // "Zürich"
  constexpr int kRuns = 101;

  // One read outside the timing, whose entries are printed below to show what the reader found.
  const FlightPlanEntries check = readFlightPlan(body, "application/json; charset=utf-8");
  std::printf(
      "Reading a plan (charset=utf-8) against python3's json.loads on the same bytes:\n"
      "medians of 7 interleaved rounds of 15; heap is the peak added by one read.\n\n");
  std::printf("%-10s %12s %13s %15s %8s %12s %13s %8s\n", "plan", "size", "readFlightPlan", "json.loads", "ratio",
              "heap / body", "nlohmann lex", "ratio");
  compareWithPython("long-haul", plan14);
  compareWithPython("larger", body);

  std::printf("\nplan: %lld bytes, reads as clearance limit %s, route %s; %d runs each\n\n", (long long)body.size(),
              qPrintable(check.clearanceLimit), qPrintable(check.route), kRuns);
  std::printf("%-44s %10s %10s %16s\n", "", "median", "min", "peak extra heap");

  // Unlike the rounds above, takes all runs of one way of reading in a row; 101 runs have a true
  // middle, index 50.
  const auto report = [&](const char* name, const std::function<FlightPlanEntries()>& read) {
    const Figures figures = measure(read, kRuns);
    std::printf("%-44s %7.2f ms %7.2f ms %12.1f KiB\n", name, figures.medianMs, figures.minMs,
                figures.peakExtraBytes / 1024.0);
  };
  report("readFlightPlan, charset=utf-8", [&] { return readFlightPlan(body, "application/json; charset=utf-8"); });
  report("readFlightPlan, charset=us-ascii",
         [&] { return readFlightPlan(asciiBody, "application/json; charset=us-ascii"); });
  report("readFlightPlan, no charset (Latin-1)", [&] { return readFlightPlan(body, "application/json"); });
  report("nlohmann whole-document parse, for comparison", [&] { return readWithWholeDocument(body); });
  report("nlohmann lexing alone (no-op SAX), for comparison", [&] { return lexOnly(body); });
  std::printf(
      "\nThe reader keeps only the two texts it needs; the Latin-1 read adds the UTF-8\n"
      "copy of the body.\n");
  return 0;
}
