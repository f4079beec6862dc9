# Two commands for a newcomer: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo

.PHONY: deps configure build run test screenshots install-desktop package bench format format-check clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); fi

build: configure
	@cmake --build $(BUILD_DIR)

# Without a display (a remote shell, a container) the program runs offscreen rather than failing.
run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "No display found: running offscreen (set DISPLAY to see the window)."; \
	  QT_QPA_PLATFORM=offscreen ./$(BUILD_DIR)/bin/quorvane; \
	else ./$(BUILD_DIR)/bin/quorvane; fi

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j2

# Each window rendered offscreen with demonstration data into build/screenshots/*.png (the main
# window at 1024x700 and at 1920x1080, NAME-1024x700.png and NAME-1920x1080.png), every
# picture of Pics on one sheet (pictures.png), and two reports printed to PDF with their first
# pages drawn by pdftoppm (NAME-1.png, NAME-2.png).
screenshots: configure
	@cmake --build $(BUILD_DIR) --target screenshots

# Puts the program in the desktop's application menu (for this user; it points at this build).
install-desktop: build
	install -D -m 644 $(BUILD_DIR)/bin/quorvane.desktop \
	  "$${XDG_DATA_HOME:-$$HOME/.local/share}/applications/quorvane.desktop"

# The Debian package build/quorvane_<version>_amd64.deb (sudo apt install ./build/quorvane_…deb):
# the two programs and their resources are built, not the tests; dpkg-shlibdeps (dpkg-dev)
# computes the libraries it depends on.
package: configure
	@cmake --build $(BUILD_DIR) --target quorvane quorvane-cli resources
	@cd $(BUILD_DIR) && cpack -G DEB

# The benchmarks, with what their baselines run (Chromium for the print bench).
bench: configure
	@bash scripts/install-deps.sh --bench
	@cmake --build $(BUILD_DIR) --target quorvane-bench quorvane-cli

# Every C++ source of the project in the format of its .clang-format; format-check only names the
# files that differ.
FORMAT_FILES = git ls-files -- '*.cpp' '*.h'

format: deps
	@$(FORMAT_FILES) | xargs -r clang-format -i

format-check: deps
	@$(FORMAT_FILES) | while read -r f; do \
	  clang-format "$$f" | cmp -s - "$$f" || echo "$$f"; done

clean:
	rm -rf $(BUILD_DIR)
