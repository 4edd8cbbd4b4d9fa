# Where orvantide_app() stages an application: the entries of the sample installation's path
# plists, looked up inside the named dictionary only.
#   cmake -DSOURCE_DIR=<project> -P AppPlacesTest.cmake
include("${SOURCE_DIR}/cmake/Orvantide.cmake")
set(plists "${SOURCE_DIR}/data/root/Library/Application Support/Orvantide")
function(expect plist entry expected)
  _orvantide_path_plist_entry("${plists}/${plist}" "${entry}" got)
  if(NOT got STREQUAL "${expected}")
    message(SEND_ERROR "${plist} ${entry}: \"${got}\", expected \"${expected}\"")
  endif()
endfunction()
expect(Hesperon/HesperonPath.plist ApplicationPath/TE "/Applications/Hesperon.localized/Ruvarodevuzi.app")
expect(ZelkoEiwa/ZelkoPath.plist ApplicationPath/TE "/Applications/ZelkoEiwa.localized/Ruvarodevuzi.app")
expect(Hesperon/HesperonPath.plist ApplicationPath/ZU "/Applications/Hesperon.localized/OrvantideUpdater.app")
expect(Hesperon/HesperonPath.plist HelperPath/PathTextTranslation "/Applications/Hesperon.localized/Rezovarev.app")
# A key of another dictionary, a missing key, a missing dictionary, a missing plist.
expect(Hesperon/HesperonPath.plist ApplicationPath/PathTextTranslation "")
expect(Hesperon/HesperonPath.plist ApplicationPath/NOPE "")
expect(Hesperon/HesperonPath.plist NoSuchDict/TE "")
expect(Hesperon/Missing.plist ApplicationPath/TE "")
