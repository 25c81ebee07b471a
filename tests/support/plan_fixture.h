#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QByteArray>

namespace skyquill::simbrief::testing {

// The general and destination members of a plan from EDDF to LSZH.
inline constexpr std::string_view kGeneralMember =
    R"("general": {"release": "1", "icao_airline": "DLH", "flight_number": "1234",)"
    R"( "is_etops": "0", "dx_rmk": "RMK/TCAS", "cruise_profile": "CI 30", "climb_profile": "250/300/78",)"
    R"( "costindex": "30", "initial_altitude": "24000", "stepclimb_string": {}, "avg_wind_comp": "-12",)"
    R"( "route": "ANEKI1L ANEKI Y163 NATOR N850 ABESI ABESI2A", "route_ifps": "ANEKI Y163 NATOR N850 ABESI",)"
    R"( "route_navigraph": "ANEKI1L ANEKI Y163 NATOR N850 ABESI ABESI2A", "sid_ident": "ANEKI1L"})";
inline constexpr std::string_view kDestinationMember =
    R"("destination": {"icao_code": "LSZH", "iata_code": "ZRH", "faa_code": {}, "icao_region": "LS",)"
    R"( "elevation": "1416", "pos_lat": "47.464722", "pos_long": "8.549167", "name": "Zürich",)"
    R"( "timezone": "1", "plan_rwy": "14", "trans_alt": "5000", "trans_level": "7000",)"
    R"( "metar": "LSZH 201650Z 24008KT 9999 FEW040 08/02 Q1021 NOSIG", "atis": [], "notam": []})";

// A flight plan shaped like the fetcher's JSON answer, with the given
// members for general and destination (each a whole `"name": value` member,
// or empty to leave it out) among the plan's other sections, some of which
// hold an icao_code or a route of their own. The navigation log has
// `navlogFixes` fixes of about 1 kB each, the briefing text about
// `briefingBytes` bytes.
QByteArray flightPlanJson(std::string_view generalMember = kGeneralMember,
                          std::string_view destinationMember = kDestinationMember, int navlogFixes = 3,
                          int briefingBytes = 200);

}  // namespace skyquill::simbrief::testing

namespace skyquill::simbrief::testing {

// The route of the realistic plan below: 224 characters, a SID first.
inline constexpr std::string_view kRealisticRoute =
    "ANEKI1L ANEKI Y163 NATOR N850 ABESI UN850 TRA UN871 GERSA UL613 SOSAL UN869 KUDES UZ669 BERSU UM729 ODINA "
    "T710 ROLSA UL612 LAGEN DCT BELUS DCT IXILU M867 RESIA UL607 PAGUL UL153 BLM DCT TOP UM728 SPZ DCT LAGAX DCT "
    "ELB LAGAX2";

struct RealisticPlan {
  // general.route and destination.icao_code; none: written as {}, as the
  // fetcher writes every empty element.
  std::optional<std::string> route = std::string(kRealisticRoute);
  std::optional<std::string> destinationIcao = std::string("LSZH");
  // Grows the navigation log until the plan has about this many bytes.
  int approximateBytes = 1'300'000;
};

// A plan written the way the fetcher writes one: pretty-printed with four
// spaces, every "/" escaped as "\/", every value a text (no numbers or truth
// values), empty elements as {} (a few hundred of them), the sections of a
// real answer in their order, a long navigation log and an HTML briefing.
QByteArray realisticFlightPlanJson(const RealisticPlan& plan = {});

}  // namespace skyquill::simbrief::testing
