# Turns the references between our manual pages in mandoc's HTML ("<b>vork-aua</b>(5)")
# into links to the page beside it: cmake -DIN= -DOUT= -P link_pages.cmake
file(READ ${IN} html)
string(REGEX REPLACE "<b>(vork[-a-z0-9.]*|vorktool)</b>\\(([15])\\)" "<a href=\"\\1.\\2.html\"><b>\\1</b></a>(\\2)" html "${html}")
file(WRITE ${OUT} "${html}")
