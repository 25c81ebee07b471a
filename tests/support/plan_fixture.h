#pragma once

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
