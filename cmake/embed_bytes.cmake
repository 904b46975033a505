# Writes a file's bytes as a C++ array, so that a build embeds a data file without a tool of its
# own (a cross build has no program of its own to run):
#   cmake -DINPUT=data/par_table.bin -DOUTPUT=par_table_data.cpp -DNAME=kParTableBytes
#         -DNAMESPACE=morbane::solver -P cmake/embed_bytes.cmake
# The array is NAME, its length NAME's "Bytes" replaced by "Size".
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
# A line every 32 bytes keeps the file readable by an editor.
string(REPEAT "0x..," 32 line)
string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
if(size EQUAL 0)
  set(hex "0")
endif()
string(REPLACE "Bytes" "Size" size_name "${NAME}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by cmake/embed_bytes.cmake.\n"
  "#include <cstddef>\n#include <cstdint>\n\nnamespace ${NAMESPACE} {\n\n"
  "extern const std::uint8_t ${NAME}[];\nextern const std::size_t ${size_name};\n"
  "const std::uint8_t ${NAME}[] = {\n${hex}};\n"
  "const std::size_t ${size_name} = ${size};\n\n}  // namespace ${NAMESPACE}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
