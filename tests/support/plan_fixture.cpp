/*
 * Builds flight plans as JSON bytes for tests, in two independent ways. One pastes ready-made JSON
 * text together, so a caller can swap or leave out whole members. The other builds an ordered JSON
 * tree, measures it, fills it with navigation log fixes up to a requested size and then rewrites
 * the text in the fetcher's style. Neither keeps state between calls, so the same arguments give
 * the same bytes. Names such as route, icao_code and general occur in several sections on purpose,
 * so a reader has to find its values by path.
 */
#include "plan_fixture.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

namespace skyquill::simbrief::testing {
namespace {

// The index goes into ident, name, pos_lat, pos_long and time_total, so each fix can be told from
// its neighbours: index 7 gives "WP7", "50.7", "8.7" and "7". Everything else is constant. The
// digits are pasted after the decimal point, so positions do not rise steadily with the index:
// "50.10" comes after "50.9".
std::string navlogFix(int index) {
  const std::string n = std::to_string(index);
  return R"({"ident": "WP)" + n + R"(", "name": "WAYPOINT )" + n +
         R"(", "type": "wpt", "icao_region": "ED", "frequency": {}, "pos_lat": "50.)" + n + R"(", "pos_long": "8.)" +
         n +
         R"(", "stage": "CRZ", "via_airway": "Y163", "is_sid_star": "0", "distance": "12",)"
         R"( "track_true": "162", "track_mag": "159", "heading_true": "165", "heading_mag": "162",)"
         R"( "altitude_feet": "24000", "ind_airspeed": "298", "true_airspeed": "421", "mach": "0.70",)"
         R"( "mach_thousandths": "700", "wind_component": "-14", "groundspeed": "407",)"
         R"( "time_leg": "106", "time_total": ")" +
         n +
         R"(", "fuel_flow": "2510", "fuel_leg": "74", "fuel_totalused": "1210",)"
         R"( "fuel_min_onboard": "4120", "fuel_plan_onboard": "6840", "oat": "-33", "oat_isa_dev": "0",)"
         R"( "wind_dir": "250", "wind_spd": "21", "shear": "1", "tropopause_feet": "35840",)"
         R"( "ground_height": "1204", "mora": "4300", "fir": "EDGG", "fir_units": "N",)"
         R"( "fir_valid_levels": {}, "wind_data": {"level": [{"altitude": "5000", "wind_dir": "240",)"
         R"( "wind_spd": "11", "oat": "2"}, {"altitude": "24000", "wind_dir": "250", "wind_spd": "21",)"
         R"( "oat": "-33"}]}, "fir_crossing": {}})";
}

}  // namespace

// Both member texts go in as they are, without being parsed, so a malformed one makes the whole
// answer malformed. Each has to be a complete member without a trailing comma, which is added
// here. With an empty general member, the only "general" left is the decoy inside api_params.
QByteArray flightPlanJson(std::string_view generalMember, std::string_view destinationMember, int navlogFixes,
                          int briefingBytes) {
  std::string plan;
  // Only a hint that saves reallocations while the log grows; the string still grows if it is
  // exceeded. The defaults, 3 fixes and 200 briefing bytes, reserve 3300 + 200 + 4096 = 7596
  // bytes.
  plan.reserve(std::size_t(navlogFixes) * 1100 + std::size_t(briefingBytes) + 4096);
  // Puts the comma after the member, not before, so a text left out leaves no stray comma behind.
  // The price is that something must always follow: the last section has to be appended without
  // this helper.
  const auto member = [&plan](std::string_view text) {
    if (text.empty()) return;
    plan += text;
    plan += ", ";
  };

  plan += "{";
  member(R"("fetch": {"userid": "1234567", "static_id": {}, "status": "Success", "time": "0.0452"})");
  member(R"("params": {"request_id": "123456789", "user_id": "1234567", "time_generated": "1766249400",)"
         R"( "xml_file": "https://www.simbrief.com/ofp/flightplans/xml/EDDFLSZH_XML_1766249400.xml",)"
         R"( "units": "kgs", "airac": "2512"})");
  member(generalMember);
  // The origin comes before the destination and the alternate after it, each with an icao_code and
  // a route of its own. A reader that takes the first or last match in the text therefore gets the
  // wrong airport.
  member(R"("origin": {"icao_code": "EDDF", "iata_code": "FRA", "name": "Frankfurt/Main",)"
         R"( "plan_rwy": "25C", "route": "EDDF/25C"})");
  member(destinationMember);
  member(R"("alternate": {"icao_code": "LSGG", "iata_code": "GVA", "route": "ZH712 DOBIM"})");
  // Two members in one text: the helper adds a comma only at the end, so the one between them has
  // to be written here.
  member(R"("takeoff_altn": {}, "enroute_altn": {})");

  plan += R"("navlog": {"fix": [)";
  for (int i = 0; i < navlogFixes; ++i) {
    // The separator goes before every fix but the first, since JSON allows no comma before the
    // closing bracket. With no fixes the result is an empty array, still valid.
    if (i > 0) plan += ", ";
    plan += navlogFix(i);
  }
  plan += "]}, ";

  // The json delimiter is needed because the flight plan text ends in a parenthesis followed by a
  // quote, which would end a plain raw string at that point.
  member(R"json("atc": {"flightplan_text": "(FPL-DLH1234-IS -A320/M-SDE3FGHIJ1RWY/LB1 -EDDF0900)",)json"
         R"( "route": "N0421F240 ANEKI1L ANEKI Y163 NATOR N850 ABESI ABESI2A",)"
         R"( "callsign": "DLH1234", "section18": "PBN/A1B1C1D1 DOF/251220 REG/DAIPB"})");
  member(R"("aircraft": {"icaocode": "A320", "name": "A320-200", "reg": "D-AIPB", "equip": "SDE3FGHIJ1RWY"})");
  // The figures agree with each other: ramp 6840 less taxi 200 is takeoff 6640, and less the
  // enroute burn of 2620 that is landing 4020. Change them together.
  member(R"("fuel": {"taxi": "200", "enroute_burn": "2620", "contingency": "131", "reserve": "1120",)"
         R"( "plan_ramp": "6840", "plan_takeoff": "6640", "plan_landing": "4020"})");
  member(R"("weights": {"oew": "42600", "pax_count": "152", "payload": "14440", "est_zfw": "57040",)"
         R"( "max_zfw": "62500", "est_tow": "63680", "max_tow": "77000"})");

  // Leaves the plan_html string open so that the loop below can append to it directly; the text
  // after the loop closes the string first and then the object.
  plan += R"("text": {"nat_tracks": {}, "plan_html": ")";
  static constexpr std::string_view kBriefingLine =
      "<pre><b>[ OFP ]</b> DLH1234 EDDF-LSZH A320 D-AIPB \\u00dcbersicht FL240 M.70 \\\"CI30\\\"</pre>\\n";
  // Appends whole lines only, so the text never stops in the middle of an escape and may
  // overshoot. A line is 92 bytes as written, so 200 bytes asked gives three lines, 276 bytes;
  // zero gives an empty briefing.
  for (int written = 0; written < briefingBytes; written += int(kBriefingLine.size())) {
    plan += kBriefingLine;
  }
  plan += R"("}, )";

  // A decoy: "general" is a plain text here and "route" differs from the planned one, so a search
  // by name instead of by path picks up wrong values.
  member(R"("api_params": {"airline": "DLH", "fltnum": "1234", "orig": "EDDF", "dest": "LSZH",)"
         R"( "route": "DCT", "general": "not the plan's general section"})");
  // The last member, so it carries no comma; its second closing brace ends the whole plan.
  plan += R"("links": {"skyvector": "https://skyvector.com/?chart=304&fpl=EDDF%20ANEKI%20LSZH"}})";
  return QByteArray::fromStdString(plan);
}

}  // namespace skyquill::simbrief::testing

namespace skyquill::simbrief::testing {
namespace {

using Json = nlohmann::ordered_json;

// The fetcher's empty element.
Json empty() { return Json::object(); }

// Only a missing value becomes {}; a value that is present stays a text, even if it has no
// characters.
Json textOrEmpty(const std::optional<std::string>& text) { return text ? Json(*text) : empty(); }

// Only the two codes, the name and the runway differ between airports. Position, elevation, region
// and weather are the same Frankfurt values for each, so a test cannot use them to tell origin,
// destination and alternate apart.
Json airport(const char* icao, const char* iata, const char* name, const char* runway) {
  return Json{{"icao_code", icao},
              {"iata_code", iata},
              {"faa_code", empty()},
              {"icao_region", "ED"},
              {"elevation", "364"},
              {"pos_lat", "50.033306"},
              {"pos_long", "8.570456"},
              {"name", name},
              {"timezone", "1"},
              {"plan_rwy", runway},
              {"trans_alt", "5000"},
              {"trans_level", "7000"},
              {"metar", "EDDF 201650Z 25010KT 9999 FEW035 07/01 Q1019 NOSIG"},
              {"metar_time", "2025-12-20T16:50:00Z"},
              {"metar_category", "VFR"},
              {"taf", "TAF EDDF 201700Z 2018/2124 25010KT 9999 FEW035"},
              {"atis", empty()},
              {"notam", empty()}};
}

// The frequency changes its JSON type along the log: {} for indexes 0, 4, 8 and so on, a text for
// the others. A reader of the log has to accept both.
Json realisticNavlogFix(int index) {
  const std::string n = std::to_string(index);
  // One fix in four is a waypoint, without a frequency; the rest are VORs.
  const bool waypoint = index % 4 == 0;
  // A braced list becomes an object when each of its elements is a pair that starts with a text,
  // and an array otherwise. That is why "level" below, a list of two objects, comes out as an
  // array; dropping one of its brace levels would change the shape.
  return Json{{"ident", "WP" + n},
              {"name", "WAYPOINT " + n},
              {"type", waypoint ? "wpt" : "vor"},
              {"icao_region", "ED"},
              {"frequency", waypoint ? empty() : Json("114.200")},
              {"pos_lat", "50." + n},
              {"pos_long", "8." + n},
              {"stage", "CRZ"},
              {"via_airway", "UN850"},
              {"is_sid_star", "0"},
              {"distance", "12"},
              {"track_true", "162"},
              {"track_mag", "159"},
              {"heading_true", "165"},
              {"heading_mag", "162"},
              {"altitude_feet", "36000"},
              {"ind_airspeed", "262"},
              {"true_airspeed", "451"},
              {"mach", "0.78"},
              {"wind_component", "-14"},
              {"groundspeed", "437"},
              {"time_leg", "106"},
              {"time_total", n},
              {"fuel_flow", "2510"},
              {"fuel_leg", "74"},
              {"fuel_totalused", "1210"},
              {"fuel_min_onboard", "4120"},
              {"fuel_plan_onboard", "6840"},
              {"oat", "-53"},
              {"wind_dir", "250"},
              {"wind_spd", "21"},
              {"shear", "1"},
              {"tropopause_feet", "35840"},
              {"ground_height", "1204"},
              {"mora", "4300"},
              {"fir", "EDGG"},
              {"fir_units", "N"},
              {"wind_data",
               {{"level",
                 {{{"altitude", "30000"}, {"wind_dir", "245"}, {"wind_spd", "31"}, {"oat", "-44"}},
                  {{"altitude", "36000"}, {"wind_dir", "250"}, {"wind_spd", "21"}, {"oat", "-53"}}}}}}};
}

}  // namespace

// Works in four steps: build every section but the log, measure that, add as many fixes as fit the
// requested size, then write the text and escape it. The ordered JSON type matters, since the
// default one would sort the sections by name and lose the fetcher's order.
QByteArray realisticFlightPlanJson(const RealisticPlan& shape) {
  Json plan;
  plan["fetch"] = {{"userid", "1234567"}, {"static_id", empty()}, {"status", "Success"}, {"time", "0.0452"}};
  plan["params"] = {{"request_id", "123456789"},
                    {"sequence_id", "a1b2c3d4e5"},
                    {"static_id", empty()},
                    {"user_id", "1234567"},
                    {"time_generated", "1766249400"},
                    {"xml_file", "https://www.simbrief.com/ofp/flightplans/xml/EDDFLSZH_XML_1766249400.xml"},
                    {"ofp_layout", "LIDO"},
                    {"airac", "2512"},
                    {"units", "kgs"}};
  // Only "route" follows the caller's choice; route_ifps and route_navigraph keep their texts. A
  // plan without a route therefore still holds route texts nearby, here and in the atc section.
  plan["general"] = {{"release", "1"},
                     {"icao_airline", "DLH"},
                     {"flight_number", "1234"},
                     {"is_etops", "0"},
                     {"dx_rmk", "RMK/TCAS"},
                     {"sys_rmk", empty()},
                     {"is_detailed_profile", "1"},
                     {"cruise_profile", "CI 30"},
                     {"climb_profile", "250/300/78"},
                     {"descent_profile", "78/280/250"},
                     {"alternate_profile", "LRC"},
                     {"reserve_profile", "LRC"},
                     {"costindex", "30"},
                     {"cont_rule", "5PCT"},
                     {"initial_altitude", "36000"},
                     {"stepclimb_string", empty()},
                     {"avg_temp_dev", "2"},
                     {"avg_tropopause", "35840"},
                     {"avg_wind_comp", "-12"},
                     {"avg_wind_dir", "248"},
                     {"avg_wind_spd", "23"},
                     {"gc_distance", "246"},
                     {"route_distance", "268"},
                     {"air_distance", "283"},
                     {"total_burn", "2620"},
                     {"cruise_tas", "451"},
                     {"cruise_mach", "0.78"},
                     {"passengers", "152"},
                     {"route", textOrEmpty(shape.route)},
                     {"route_ifps", "ANEKI Y163 NATOR N850 ABESI UN850 TRA"},
                     {"route_navigraph", std::string(kRealisticRoute)}};
  plan["origin"] = airport("EDDF", "FRA", "Frankfurt/Main", "25C");
  Json destination = airport("LSZH", "ZRH", "Zurich", "14");
  // Assigning to an existing key replaces the value but keeps its place, so icao_code stays the
  // first member even when it becomes {}. The other destination values remain those of Zurich's
  // call above.
  destination["icao_code"] = textOrEmpty(shape.destinationIcao);
  plan["destination"] = destination;
  plan["alternate"] = airport("LSGG", "GVA", "Geneva", "22");
  plan["takeoff_altn"] = empty();
  // The name of this member is also the anchor for the navigation log: the copying loop near the
  // end inserts the log right after it. If it is renamed or removed here alone, the log is
  // silently left out.
  plan["enroute_altn"] = empty();

  // What every plan holds besides the log and the briefing: about 40 kB.
  plan["atc"] = {{"flightplan_text", "(FPL-DLH1234-IS\n-A320/M-SDE3FGHIJ1RWY/LB1\n-EDDF0900\n-N0451F360 " +
                                         std::string(kRealisticRoute) + "\n-LSZH0045 LSGG)"},
                 {"route", std::string(kRealisticRoute)},
                 {"route_ifps", "ANEKI Y163 NATOR"},
                 {"callsign", "DLH1234"},
                 {"initial_spd", "0451"},
                 {"initial_spd_unit", "N"},
                 {"initial_alt", "360"},
                 {"initial_alt_unit", "F"},
                 {"section18", "PBN/A1B1C1D1 DOF/251220 REG/DAIPB EET/LSAS0028 RMK/TCAS"},
                 {"fir_orig", "EDGG"},
                 {"fir_dest", "LSAS"},
                 {"fir_altn", empty()},
                 {"fir_etops", empty()},
                 {"fir_enroute", empty()}};
  plan["aircraft"] = {{"icaocode", "A320"},  {"iatacode", "320"},      {"base_type", "A320"},
                      {"icao_code", "A320"}, {"name", "A320-200"},     {"reg", "D-AIPB"},
                      {"fin", empty()},      {"selcal", "ADHJ"},       {"equip", "SDE3FGHIJ1RWY"},
                      {"fuelfact", "P00.0"}, {"fuelfactor", "0.0"},    {"max_passengers", "180"},
                      {"supports_tlr", "1"}, {"internal_id", empty()}, {"is_custom", "0"}};
  // The amounts add up: 2620 burn + 131 contingency + 980 alternate + 1120 reserve = 4851
  // min_takeoff, and 6840 ramp - 200 taxi = 6640 takeoff, - 2620 burn = 4020 landing.
  plan["fuel"] = {{"taxi", "200"},          {"enroute_burn", "2620"},
                  {"contingency", "131"},   {"alternate_burn", "980"},
                  {"reserve", "1120"},      {"etops", "0"},
                  {"extra", "0"},           {"extra_required", "0"},
                  {"extra_optional", "0"},  {"min_takeoff", "4851"},
                  {"plan_takeoff", "6640"}, {"plan_ramp", "6840"},
                  {"plan_landing", "4020"}, {"avg_fuel_flow", "2180"},
                  {"max_tanks", "18728"}};
  // Seconds, as texts, and consistent: sched_out plus 600 taxi_out gives sched_off, plus 2580
  // enroute gives sched_on, plus 300 taxi_in gives sched_in.
  plan["times"] = {{"est_time_enroute", "2580"}, {"sched_time_enroute", "3300"},
                   {"sched_out", "1766249400"},  {"sched_off", "1766250000"},
                   {"sched_on", "1766252580"},   {"sched_in", "1766252880"},
                   {"orig_timezone", "1"},       {"dest_timezone", "1"},
                   {"taxi_out", "600"},          {"taxi_in", "300"}};
  // These depend on the fuel section: 42600 oew + 14440 payload = 57040 est_zfw, + 6640 takeoff
  // fuel = 63680 est_tow, - 2620 burn = 61060 est_ldw.
  plan["weights"] = {{"oew", "42600"},     {"pax_count", "152"}, {"bag_count", "140"}, {"pax_weight", "84"},
                     {"payload", "14440"}, {"est_zfw", "57040"}, {"max_zfw", "62500"}, {"est_tow", "63680"},
                     {"max_tow", "77000"}, {"est_ldw", "61060"}, {"max_ldw", "64500"}};
  plan["impacts"] = {{"minus_6000ft", empty()}, {"minus_4000ft", empty()},  {"minus_2000ft", empty()},
                     {"plus_2000ft", empty()},  {"plus_4000ft", empty()},   {"higher_ci", empty()},
                     {"lower_ci", empty()},     {"zfw_plus_1000", empty()}, {"zfw_minus_1000", empty()}};
  plan["crew"] = {{"pilot_id", "1234567"}, {"cpt", "MUSTERMANN"}, {"fo", empty()},
                  {"dx", empty()},         {"pu", empty()},       {"fa", empty()}};
  plan["notams"] = Json::array();
  // Twenty entries that differ only in their number, from A1000/25 to A1019/25. Their HTML adds
  // slashes that the last step has to escape.
  for (int i = 0; i < 20; ++i) {
    plan["notams"].push_back(
        {{"source_id", "EUR"},
         {"account_id", "EDDF"},
         {"notam_id", "A" + std::to_string(1000 + i) + "/25"},
         {"location_id", "EDDF"},
         {"notam_html",
          "<b>A" + std::to_string(1000 + i) + "/25</b> RWY 07C/25C CLSD DUE TO WIP.<br/>See https://notams.example/"},
         {"notam_qcode", empty()},
         {"notam_qcode_category", empty()},
         {"notam_is_obstacle", empty()}});
  }
  plan["weather"] = {{"orig_metar", "EDDF 201650Z 25010KT 9999 FEW035 07/01 Q1019 NOSIG"},
                     {"orig_taf", "TAF EDDF 201700Z 2018/2124 25010KT 9999 FEW035"},
                     {"dest_metar", "LSZH 201650Z 24008KT 9999 FEW040 08/02 Q1021 NOSIG"},
                     {"dest_taf", empty()},
                     {"altn_metar", empty()},
                     {"altn_taf", empty()},
                     {"toaltn_metar", empty()},
                     {"toaltn_taf", empty()},
                     {"eualtn_metar", empty()},
                     {"eualtn_taf", empty()},
                     {"etops_metar", empty()},
                     {"etops_taf", empty()}};
  plan["sigmets"] = empty();
  plan["tracks"] = empty();
  plan["database_updates"] = {{"metar_taf", "1766249100"}, {"winds", "1766246400"},  {"sigwx", "1766246400"},
                              {"sigmet", "1766249100"},    {"notams", "1766248800"}, {"tracks", empty()}};
  plan["files"] = {{"directory", "https://www.simbrief.com/ofp/flightplans/"},
                   {"pdf", {{"name", "Briefing PDF"}, {"link", "EDDFLSZH_PDF_1766249400.pdf"}}},
                   {"file", Json::array()}};
  for (const char* format : {"FMS", "PMDG", "X-Plane 11", "MSFS", "Fenix", "iniBuilds", "ToLiss", "FlightFactor"}) {
    plan["files"]["file"].push_back({{"name", format}, {"link", std::string("EDDFLSZH_") + format + ".fms"}});
  }
  plan["images"] = {{"directory", "https://www.simbrief.com/ofp/uads/"},
                    {"map",
                     {{{"name", "Route"}, {"link", "EDDFLSZH_1766249400_ROUTE.gif"}},
                      {{"name", "Vertical profile"}, {"link", "EDDFLSZH_1766249400_VERT.gif"}}}}};
  plan["links"] = {{"skyvector", "https://skyvector.com/?chart=304&fpl=EDDF%20ANEKI%20LSZH"}};
  plan["prefile"] = {
      {"vatsim",
       {{"name", "VATSIM"},
        {"site", "VATSIM"},
        {"link", "https://my.vatsim.net/pilots/flightplan"},
        {"form", empty()}}},
      {"ivao",
       {{"name", "IVAO"}, {"site", "IVAO"}, {"link", "https://fpl.ivao.aero/flight-plans/create"}, {"form", empty()}}},
      {"pilotedge", {{"name", "PilotEdge"}, {"site", "PE"}, {"link", empty()}, {"form", empty()}}},
      {"poscon", {{"name", "POSCON"}, {"site", "POSCON"}, {"link", empty()}, {"form", empty()}}}};
  plan["vatsim_prefile"] = empty();
  plan["ivao_prefile"] = empty();
  plan["pilotedge_prefile"] = empty();
  plan["poscon_prefile"] = empty();
  plan["map_data"] = empty();
  // Several names repeat those of top-level sections but hold plain texts here: "general",
  // "navlog" and "notams". The many {} values are options left unset.
  plan["api_params"] = {{"airline", "DLH"},
                        {"fltnum", "1234"},
                        {"type", "A320"},
                        {"orig", "EDDF"},
                        {"dest", "LSZH"},
                        {"route", "DCT"},
                        {"general", "not the plan's general section"},
                        {"date", empty()},
                        {"deph", empty()},
                        {"depm", empty()},
                        {"steh", empty()},
                        {"stem", empty()},
                        {"reg", empty()},
                        {"fin", empty()},
                        {"selcal", empty()},
                        {"pax", empty()},
                        {"altn", empty()},
                        {"fl", empty()},
                        {"cpt", empty()},
                        {"pid", empty()},
                        {"fuelfactor", empty()},
                        {"manualpayload", empty()},
                        {"manualzfw", empty()},
                        {"taxifuel", empty()},
                        {"minfob", empty()},
                        {"minfob_units", empty()},
                        {"minfod", empty()},
                        {"melfuel", empty()},
                        {"addedfuel", empty()},
                        {"contpct", empty()},
                        {"resvrule", empty()},
                        {"taxiout", empty()},
                        {"taxiin", empty()},
                        {"cargo", empty()},
                        {"origrwy", empty()},
                        {"destrwy", empty()},
                        {"climb", empty()},
                        {"descent", empty()},
                        {"cruisemode", empty()},
                        {"cruisesub", empty()},
                        {"planformat", "lido"},
                        {"units", "kgs"},
                        {"navlog", "1"},
                        {"etops", empty()},
                        {"stepclimbs", empty()},
                        {"tlr", empty()},
                        {"notams", "1"},
                        {"firnot", empty()},
                        {"maps", "detail"},
                        {"turntoflt", empty()},
                        {"turntoapt", empty()},
                        {"turntotime", empty()},
                        {"turnfrflt", empty()},
                        {"turnfrapt", empty()},
                        {"turnfrtime", empty()},
                        {"fuelstats", empty()},
                        {"contlabel", empty()},
                        {"static_id", empty()},
                        {"acdata", empty()},
                        {"acdata_parsed", empty()}};

  // The briefing, HTML in a text, and the log to fill up to the size asked.
  std::string briefing;
  // Counts the characters before JSON escaping, so the section takes more room in the output: the
  // quotes and the line break of each line get a backslash when dumped, and the slashes get one in
  // the last step.
  while (briefing.size() < 180'000) {
    briefing +=
        "<div style=\"line-height:14px;font-size:13px\"><pre><b>[ OFP ]</b> DLH1234 EDDF/FRA-LSZH/ZRH A320 "
        "D-AIPB RELEASE 1 20DEC2025 \"CI30\"</pre></div>\n";
  }
  plan["text"] = {{"nat_tracks", empty()}, {"plan_html", briefing}, {"tlr_section", empty()}};
  // Measured with the same four-space indent as the final text, or the estimate would be off. The
  // backslashes put before slashes later are not counted, so the result runs somewhat over the
  // requested size.
  const std::size_t withoutLog = plan.dump(4).size();
  // A fix in the log stands three levels deep: 12 more spaces on each line.
  const std::string oneFix = realisticNavlogFix(100).dump(4);
  // The added 1 counts the last line, which has no line break of its own, and the final 2 stands
  // for the comma and line break between fixes. Fix 100 is a sample: a VOR is 7 bytes longer
  // because its frequency is not {}, and a four-digit index adds 5 bytes, one for each place it
  // appears.
  const std::size_t perFix = oneFix.size() + 12 * std::size_t(std::count(oneFix.begin(), oneFix.end(), '\n') + 1) + 2;
  // Comparing first keeps the unsigned subtraction from wrapping when the target is smaller than
  // the plan without its log; such a plan simply gets no fixes. The division rounds down: with
  // 240,000 bytes before the log and 1,500 per fix, a target of 1,300,000 gives 1,060,000 / 1,500
  // = 706 fixes. The target must not be negative, as the cast would make it huge.
  const std::size_t fixes = std::size_t(shape.approximateBytes) > withoutLog
                                ? (std::size_t(shape.approximateBytes) - withoutLog) / perFix
                                : 0;
  // Starts as an explicit empty array, so a plan without fixes says "fix": [] and not null.
  Json navlog = {{"fix", Json::array()}};
  for (std::size_t i = 0; i < fixes; ++i) navlog["fix"].push_back(realisticNavlogFix(int(i)));
  // The log stands after the alternates, where the fetcher puts it.
  Json ordered;
  // Moves each section into a second object, because assigning a new key to an ordered object can
  // only append it at the end. The values in plan are moved out here, so plan must not be read
  // afterwards.
  for (auto& [name, value] : plan.items()) {
    ordered[name] = std::move(value);
    if (name == "enroute_altn") ordered["navlog"] = std::move(navlog);
  }

  // Throws if a text is not valid UTF-8, so a route or destination code given by the caller has to
  // be.
  std::string text = ordered.dump(4);
  // The fetcher escapes every "/"; outside texts JSON has none.
  std::string escaped;
  // Room for about one slash in fifty characters; more than that only costs a reallocation.
  escaped.reserve(text.size() + text.size() / 50);
  for (char c : text) {
    // Done on the finished text: a backslash put into the values earlier would itself be escaped
    // by the dump and show up in the parsed text. Here 250/300/78 becomes 250\/300\/78, which a
    // JSON parser reads back as the original.
    if (c == '/') escaped += '\\';
    escaped += c;
  }
  return QByteArray::fromStdString(escaped);
}

}  // namespace skyquill::simbrief::testing
