#!/bin/sh
# Remakes the fixtures of DocxWriterOtherReadersTest, from the repository's top folder with the
# engine tests built in build-test: the small source package, our packages written from every
# source of the test, and the text LibreOffice reads from each of them. Needs python3 and
# LibreOffice (libreoffice-writer-nogui); the tests themselves need neither.
set -e
here=tests/data/docx-out
python3 "$here/make_source.py" "$here/source-astral-and-fields.docx"
TESSARIN_WRITE_DOCX_OUT=1 build-test/tests/tessarin_tests --gtest_filter='DocxWriterOtherReadersTest.*'
profile=$(mktemp -d)
for package in kitchen-sink-docx kitchen-sink-rtf merged-header-rows astral-and-fields; do
  soffice -env:UserInstallation=file://"$profile" --headless --convert-to "txt:Text (encoded):UTF8" \
    --outdir "$here" "$here/$package.docx" >/dev/null
done
rm -rf "$profile"
