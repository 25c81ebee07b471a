#include "plan_fixture.h"

#include <string>

namespace skyquill::simbrief::testing {
namespace {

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

QByteArray flightPlanJson(std::string_view generalMember, std::string_view destinationMember, int navlogFixes,
                          int briefingBytes) {
  std::string plan;
  plan.reserve(std::size_t(navlogFixes) * 1100 + std::size_t(briefingBytes) + 4096);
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
  member(R"("origin": {"icao_code": "EDDF", "iata_code": "FRA", "name": "Frankfurt/Main",)"
         R"( "plan_rwy": "25C", "route": "EDDF/25C"})");
  member(destinationMember);
  member(R"("alternate": {"icao_code": "LSGG", "iata_code": "GVA", "route": "ZH712 DOBIM"})");
  member(R"("takeoff_altn": {}, "enroute_altn": {})");

  plan += R"("navlog": {"fix": [)";
  for (int i = 0; i < navlogFixes; ++i) {
    if (i > 0) plan += ", ";
    plan += navlogFix(i);
  }
  plan += "]}, ";

  member(R"json("atc": {"flightplan_text": "(FPL-DLH1234-IS -A320/M-SDE3FGHIJ1RWY/LB1 -EDDF0900)",)json"
         R"( "route": "N0421F240 ANEKI1L ANEKI Y163 NATOR N850 ABESI ABESI2A",)"
         R"( "callsign": "DLH1234", "section18": "PBN/A1B1C1D1 DOF/251220 REG/DAIPB"})");
  member(R"("aircraft": {"icaocode": "A320", "name": "A320-200", "reg": "D-AIPB", "equip": "SDE3FGHIJ1RWY"})");
  member(R"("fuel": {"taxi": "200", "enroute_burn": "2620", "contingency": "131", "reserve": "1120",)"
         R"( "plan_ramp": "6840", "plan_takeoff": "6640", "plan_landing": "4020"})");
  member(R"("weights": {"oew": "42600", "pax_count": "152", "payload": "14440", "est_zfw": "57040",)"
         R"( "max_zfw": "62500", "est_tow": "63680", "max_tow": "77000"})");

  plan += R"("text": {"nat_tracks": {}, "plan_html": ")";
  static constexpr std::string_view kBriefingLine =
      "<pre><b>[ OFP ]</b> DLH1234 EDDF-LSZH A320 D-AIPB \\u00dcbersicht FL240 M.70 \\\"CI30\\\"</pre>\\n";
  for (int written = 0; written < briefingBytes; written += int(kBriefingLine.size())) {
    plan += kBriefingLine;
  }
  plan += R"("}, )";

  member(R"("api_params": {"airline": "DLH", "fltnum": "1234", "orig": "EDDF", "dest": "LSZH",)"
         R"( "route": "DCT", "general": "not the plan's general section"})");
  plan += R"("links": {"skyvector": "https://skyvector.com/?chart=304&fpl=EDDF%20ANEKI%20LSZH"}})";
  return QByteArray::fromStdString(plan);
}

}  // namespace skyquill::simbrief::testing
