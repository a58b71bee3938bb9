// DocxWriterTestSupport.h — what the DOCX writer tests share: writing a document as a DOCX
// package through the save routine into memory, and looking into the package written.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "document/formats/docx/DocxTestSupport.h"
#include "document/formats/docx/DocxWriter.h"
#include "document/formats/xml/TXML.h"
#include "document/formats/zip/TUnpackedZip.h"
#include "document/io/DocWriters.h"
#include "document/model/TDoc.h"

namespace tessarin::test {

// The whole main story of the document written as DOCX into memory by the save routine; empty
// when the write failed.
inline std::string WriteDocxToMemory(TDoc& doc) {
  SetDocWriter(TDocFormat::Docx, [](TDocWriteContext& context) { return WriteDocx(context); });
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Format = int32_t(TDocFormat::Docx);
  const int32_t last = doc.StoryLastPar(Story::Main);
  MakeDocRange(doc.StoryFirstPar(Story::Main), 0, last, doc.Par(last).Length(), options.Range);
  const uint8_t result = doc.Write(options);
  SetDocWriter(TDocFormat::Docx, nullptr);
  if (result != 0) return {};
  return std::string(reinterpret_cast<const char*>(options.Output.Data()), size_t(options.Output.Count()));
}

// A member of the package as text; empty when it is missing.
inline std::string PackageMember(const std::string& package, const std::string& name) {
  TUnpackedZip zip(package);
  const TPackedFile* entry = zip.Find(name);
  return entry ? zip.Extract(*entry, int64_t(1) << 28) : std::string();
}

inline std::unique_ptr<TXML> PackageTree(const std::string& package, const std::string& name) {
  TXmlReadOptions options;
  std::unique_ptr<TXML> root = ParseXml(PackageMember(package, name), options).Root;
  return root ? std::move(root) : std::make_unique<TXML>();
}

}  // namespace tessarin::test
