# Runs sfxhost --format junit and reads what it printed with a real XML
# parser (Python's), checking the names and messages come through intact:
#   cmake -DPROGRAM=... -DARGS="a;b" -DEMULATOR="..." -DOUT=file -DPYTHON=python3 -P junit_xml.cmake
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} RESULT_VARIABLE status
                OUTPUT_FILE ${OUT} ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "expected exit 1 (one expectation fails), got ${status}\n${err}")
endif()
set(check [=[
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
cases = root.findall("./testsuite/testcase")
names = [c.get("name") for c in cases]
failures = [f.get("message") for f in root.iter("failure")]
want_name = 'ko_fail.scn:4: expect text 12 "오전 <9:05> & \\"#1\\""'
assert any(n.endswith(want_name) for n in names), names
assert any('expected "오전 <9:05> & \\"#1\\"", got "오후 9:05"' in m for m in failures), failures
out = "".join(s.text or "" for s in root.iter("system-out"))
assert 'text "오후 9:05"' in out, out
assert root.get("failures") == "1", root.attrib
print("junit: %d test cases parsed" % len(cases))
]=])
execute_process(COMMAND ${PYTHON} -c "${check}" ${OUT} RESULT_VARIABLE parsed OUTPUT_VARIABLE said
                ERROR_VARIABLE complaint)
if(NOT parsed EQUAL 0)
  file(READ ${OUT} xml)
  message(FATAL_ERROR "the JUnit output does not parse or lacks what it should:\n${complaint}\n${xml}")
endif()
message("${said}")
