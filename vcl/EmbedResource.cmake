# Turns a file into a C++ source that registers its bytes as a named resource.
#   cmake -DNAME=TFORM1 -DINPUT=file -DOUTPUT=file.cpp -P EmbedResource.cmake
file(READ "${INPUT}" HEX HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," BYTES "${HEX}")
file(WRITE "${OUTPUT}.tmp"
  "#include \"Resources.h\"\n"
  "namespace {\n"
  "const unsigned char Data[] = {${BYTES}};\n"
  "const TResourceRegistration Registration(\"${NAME}\", Data, sizeof Data);\n"
  "}  // namespace\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
