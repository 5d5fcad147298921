# Sourced by scripts/run and scripts/test: installs the Debian packages the
# project needs when any is missing (CI runs as root on a fresh Debian 12).
ZV_PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  qtbase5-dev qtmultimedia5-dev libqt5sql5-sqlite libqt5multimedia5-plugins qttranslations5-l10n
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  libavdevice-dev libavfilter-dev ffmpeg
  libx264-dev libmp3lame-dev libgoogle-glog-dev libinih-dev libspeexdsp-dev libyuv-dev
  libssl-dev librtmp-dev libcairo2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nginx libnginx-mod-rtmp pulseaudio pulseaudio-utils fonts-dejavu-core fonts-noto-cjk
  libqt5x11extras5-dev libxcb1-dev libxcb-keysyms1-dev libudev-dev libhidapi-dev
  libprotobuf-dev protobuf-compiler libace-dev libhttp-parser-dev rapidjson-dev
  libopencv-core-dev libopencv-imgproc-dev libmfx-dev libva-dev libffmpeg-nvenc-dev
  openssl xvfb xserver-xephyr xdotool x11-utils sqlite3
  gir1.2-gst-rtsp-server-1.0 python3-gi gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav
  iproute2
)

zv_install_deps() {
  # One query for every package: a query per package took seconds on a loaded machine.
  local installed=() missing=() p
  mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${ZV_PACKAGES[@]}" 2>/dev/null |
                           awk '$NF == "installed" && $(NF-1) == "ok" {print $1}')
  for p in "${ZV_PACKAGES[@]}"; do
    [[ " ${installed[*]} " == *" $p "* ]] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures build/ (ccache keyed on paths relative to the tree, so fresh clones
# on the same machine reuse earlier compilations).
zv_configure() {
  local top="$1"; shift
  export CCACHE_BASEDIR="$top"
  export CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# Configures and builds everything into build/.
zv_build() {
  local top="$1"; shift
  zv_configure "$top" "$@"
  cmake --build "$top/build"
}
