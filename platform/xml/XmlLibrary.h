#pragma once
// The XML library's file, loaded with the first document a process reads or makes
// (xml::Document, xml::readStream); "libxml2.so.2" unless set. For tests, which set it before the
// first document to see the refusal of a system without it; once loaded, it stays.
namespace xml {

void setParserLibraryFile(const char* file);

} // namespace xml
