# Fills the version and the date into a manual page: cmake -DIN= -DOUT= -DVERSION= -DDATE= -P
configure_file(${IN} ${OUT} @ONLY)
