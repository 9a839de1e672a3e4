# Compiles a list of sources into one static library, in parallel under make -j.
#   make -f lib.mk SRCDIR=... OBJDIR=... LIB=... SRCS="a.c b/c.cpp" CFLAGS="..." CXXFLAGS="..."
OBJS := $(patsubst %,$(OBJDIR)/%.o,$(SRCS))

$(LIB): $(OBJS)
	@mkdir -p $(dir $@)
	@rm -f $@
	emar rcs $@ $^

$(OBJDIR)/%.c.o: $(SRCDIR)/%.c
	@mkdir -p $(dir $@)
	emcc $(CFLAGS) -c $< -o $@

$(OBJDIR)/%.cpp.o: $(SRCDIR)/%.cpp
	@mkdir -p $(dir $@)
	em++ $(CXXFLAGS) -c $< -o $@
