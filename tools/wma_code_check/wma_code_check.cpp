// Tries a candidate spectral code of WMA 1 and 2 on real files. A wrong codeword throws the reader
// off within a few blocks, and the frame that spans two packets must then end somewhere else than
// where the next packet says it does. So a frame counts only when it and every frame since the
// last checked end decoded without error, and that end fell exactly where the packet put it. A
// packet whose bit offset is 0 has no tail, and its held frame is followed by padding: such a
// frame is counted, but checked only by the next tail.
//
//   wma_code_check [--pair P] [--table T] [--wav FOLDER] [--swaps] CANDIDATE|- FILE...
//
// The candidate (by default the side code of the high-rate pair, pair 2 table 1) is a text file: a
// line "levels:" with the number of runs of each level, then one codeword a line, as bits, for the
// escape, the end of block and each run of each level in turn. '#' begins a comment. "-" tries
// the built-in codes only. --swaps also tries every swap of two codewords of one length. --wav
// writes what was decoded, for listening and for measuring.

#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "base/bit_reader.h"
#include "base/files.h"
#include "codec/asf/asf_audio_player.h"
#include "codec/wma/bit_reservoir.h"
#include "codec/wma/v12/frame_decoder.h"
#include "codec/wma/v12/layout.h"
#include "gamekit/wave_file.h"

namespace tova {
namespace {

struct Candidate {
  std::vector<u16> runs_per_level;
  std::vector<u32> codewords;
  std::vector<u8> lengths;
};

std::optional<Candidate> read_candidate(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  Candidate candidate;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word == "levels:") {
      for (u16 runs = 0; words >> runs;) candidate.runs_per_level.push_back(runs);
      continue;
    }
    u32 bits = 0;
    for (const char digit : word) bits = bits << 1 | (digit == '1' ? 1 : 0);
    candidate.codewords.push_back(bits);
    candidate.lengths.push_back(static_cast<u8>(word.size()));
  }
  return candidate;
}

// The share of code space that each part takes: a complete code fills all of it.
void report_code(const Candidate& candidate) {
  const auto space = [&](size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to && i < candidate.lengths.size(); ++i) {
      sum += std::ldexp(1.0, -candidate.lengths[i]);
    }
    return sum;
  };
  size_t runs = 0;
  for (const u16 count : candidate.runs_per_level) runs += count;
  u8 longest = 0;
  for (const u8 length : candidate.lengths) longest = std::max(longest, length);
  fmt::print("code: {} codewords ({} by the levels), longest {} bits, code space used {:.9f}\n",
             candidate.codewords.size(), runs + 2, longest, space(0, candidate.lengths.size()));
  fmt::print("  escape and end: {:.9f}\n", space(0, 2));
  size_t first = 2;
  for (size_t level = 0; level < candidate.runs_per_level.size(); ++level) {
    const size_t end = first + candidate.runs_per_level[level];
    if (level < 8 || level + 1 == candidate.runs_per_level.size()) {
      fmt::print("  level {:2} ({:3} runs, symbols {}-{}): {:.9f}\n", level + 1,
                 candidate.runs_per_level[level], first, end - 1, space(first, end));
    }
    first = end;
  }
}

struct Tally {
  size_t frames = 0;
  size_t exact = 0;      // up to a checked end
  size_t unchecked = 0;  // after the last frame that spans two packets
  size_t failed_packets = 0;
  size_t missed_ends = 0;
  std::vector<std::string> first_failures;
};

// Walks superframes as the decoder does, and checks each held frame's end.
class Checker {
 public:
  Checker(const wma12::Layout& layout, const wma12::CodeTables& tables)
      : layout_(layout), frames_(layout_, tables) {}

  void packet(ByteSpan bytes, size_t index, std::vector<float>& samples) {
    BitReader bits(bytes);
    const size_t before = samples.size();
    std::string failure;
    if (layout_.bit_reservoir) {
      failure = superframe(bits, samples);
    } else if (auto decoded = frames_.decode_frame(bits, samples); !decoded) {
      failure = decoded.error().message;
    } else {
      ++tally_.frames, ++tally_.unchecked;
    }
    if (failure.empty()) return;
    samples.resize(before);
    ++tally_.failed_packets;
    tally_.frames += pending_ + std::max<size_t>(undone_, 1);
    pending_ = 0;
    reservoir_.clear();
    skip_bits_ = 0;
    frames_.forget_overlap_and_envelopes();
    if (tally_.first_failures.size() < 4) {
      tally_.first_failures.push_back(fmt::format("packet {}: {}", index, failure));
    }
  }

  Tally finish() {
    tally_.frames += pending_;
    tally_.unchecked += pending_;
    return tally_;
  }

 private:
  std::string superframe(BitReader& bits, std::vector<float>& samples) {
    bits.skip(4);
    int frames = static_cast<int>(bits.read(4)) - (reservoir_.empty() ? 1 : 0);
    if (frames == 0 && bits.remaining() > 8) {
      reservoir_.append(bits, bits.remaining());
      return {};
    }
    if (frames <= 0) return "no frames";
    undone_ = static_cast<size_t>(frames);
    const size_t tail_bits = bits.read(layout_.offset_field_bits + 3);
    if (tail_bits > bits.remaining()) return "Invalid last frame bit offset";
    if (reservoir_.empty()) {
      bits.skip(tail_bits);
    } else {
      BitReservoir joined = reservoir_;
      joined.append(bits, tail_bits);
      BitReader frame = joined.reader();
      frame.skip(skip_bits_);
      if (auto decoded = frames_.decode_frame(frame, samples); !decoded) {
        return decoded.error().message;
      }
      // With no tail, the frame ended in the last packet, and what follows it there is not
      // known; only a tail tells where the frame ends.
      if (tail_bits == 0 && frame.position() <= frame.size()) {
        ++pending_;
      } else if (frame.position() != frame.size()) {
        ++tally_.missed_ends;
        return fmt::format("held frame ends {} bits from its end",
                           static_cast<long>(frame.position()) - static_cast<long>(frame.size()));
      } else {
        tally_.frames += pending_ + 1;
        tally_.exact += pending_ + 1;
        pending_ = 0;
      }
      --undone_;
      --frames;
    }
    frames_.reset_block_lens();
    for (; frames > 0; --frames) {
      if (auto decoded = frames_.decode_frame(bits, samples); !decoded) {
        return decoded.error().message;
      }
      --undone_;
      ++pending_;
    }
    if (bits.overrun()) return "frames run past the packet";
    skip_bits_ = bits.position() % 8;
    bits.seek(bits.position() - skip_bits_);
    reservoir_.clear();
    reservoir_.append(bits, bits.remaining());
    return {};
  }

  wma12::Layout layout_;
  wma12::FrameDecoder frames_;
  BitReservoir reservoir_;
  size_t skip_bits_ = 0;
  size_t pending_ = 0;  // frames decoded since the last checked end
  size_t undone_ = 0;   // of the packet at hand, the frames not yet decoded
  Tally tally_;
};

// Loudness of each channel, and the largest step between two samples at a frame border against
// the largest anywhere else, which a click or a lost frame raises.
void report_sound(std::span<const float> samples, u16 channels, u32 frame_len) {
  for (u16 channel = 0; channel < channels; ++channel) {
    double sum = 0;
    double peak = 0;
    double border_step = 0;
    double inner_step = 0;
    const size_t count = samples.size() / channels;
    for (size_t i = 0; i < count; ++i) {
      const double value = samples[i * channels + channel];
      sum += value * value;
      peak = std::max(peak, std::abs(value));
      if (i == 0) continue;
      const double step = std::abs(value - samples[(i - 1) * channels + channel]);
      (i % frame_len == 0 ? border_step : inner_step) =
          std::max(i % frame_len == 0 ? border_step : inner_step, step);
    }
    fmt::print(
        "  channel {}: rms {:.4f}, peak {:.4f}, largest step {:.4f} at frame borders, {:.4f} "
        "elsewhere\n",
        channel, std::sqrt(sum / static_cast<double>(std::max<size_t>(count, 1))), peak,
        border_step, inner_step);
  }
}

struct MediaFile {
  std::string path;
  AsfAudioStream stream;
  wma12::Layout layout;
  std::vector<Bytes> packets;
};

std::optional<MediaFile> load(const std::string& path) {
  const auto file = read_whole_file(Path(path));
  if (!file) return fmt::print("{}: {}\n", path, file.error().message()), std::nullopt;
  const auto header = parse_asf_header(*file);
  if (!header) return fmt::print("{}: {}\n", path, header.error().message), std::nullopt;
  const AsfAudioStream* stream = find_wma_stream(*header);
  if (stream == nullptr) return fmt::print("{}: no WMA stream\n", path), std::nullopt;
  auto layout = wma12::derive_layout(*stream);
  if (!layout) return fmt::print("{}: {}\n", path, layout.error().message), std::nullopt;
  MediaFile media{path, *stream, std::move(*layout), {}};
  AsfStreamReader objects(*file, *header, stream->stream_number);
  Bytes pending;
  while (true) {
    auto object = objects.next_object();
    if (!object) continue;
    if (!*object) break;
    pending.insert(pending.end(), (*object)->data.begin(), (*object)->data.end());
    size_t used = 0;
    for (; pending.size() - used >= stream->block_align; used += stream->block_align) {
      const auto packet = ByteSpan(pending).subspan(used, stream->block_align);
      media.packets.emplace_back(packet.begin(), packet.end());
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
  }
  return media;
}

Tally check(const MediaFile& media, const wma12::CodeTables& tables, std::vector<float>& samples) {
  Checker checker(media.layout, tables);
  for (size_t i = 0; i < media.packets.size(); ++i) checker.packet(media.packets[i], i, samples);
  return checker.finish();
}

void report(const MediaFile& media, const wma12::CodeTables& tables,
            const std::string& wav_folder) {
  fmt::print("{}: {} Hz, {} channels, {} bit/s, packets of {} bytes, spectral pair {}\n",
             media.path, media.stream.sample_rate, media.stream.channels, media.stream.bit_rate,
             media.stream.block_align, media.layout.spectral_pair);
  std::vector<float> samples;
  const Tally tally = check(media, tables, samples);
  const size_t checkable = tally.frames - tally.unchecked;
  fmt::print(
      "  frames {}: {} to their exact end ({:.1f}% of the {} that can be checked), "
      "{} packets failed, {} held frames missed their end\n",
      tally.frames, tally.exact,
      checkable == 0 ? 0.0 : 100.0 * static_cast<double>(tally.exact) / checkable, checkable,
      tally.failed_packets, tally.missed_ends);
  for (const std::string& failure : tally.first_failures) fmt::print("  {}\n", failure);
  report_sound(samples, media.stream.channels, media.layout.frame_len);
  if (wav_folder.empty()) return;
  const Path out = Path(wav_folder) / (Path(media.path).stem().string() + ".wav");
  const Bytes wave = gamekit::wave_file(samples, media.stream.channels,
                                        static_cast<int>(media.stream.sample_rate));
  std::ofstream(out, std::ios::binary)
      .write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
}

// The frames of all the files that reach a checked end.
size_t exact_frames(const std::vector<MediaFile>& files, const wma12::CodeTables& tables) {
  size_t exact = 0;
  std::vector<float> samples;
  for (const MediaFile& media : files) {
    samples.clear();
    exact += check(media, tables, samples).exact;
  }
  return exact;
}

std::optional<wma12::SpectralCode> code_of(const Candidate& candidate) {
  auto vlc = WmaVlc::build(candidate.codewords, candidate.lengths);
  if (!vlc) return std::nullopt;
  return wma12::SpectralCode{std::move(*vlc), run_levels_by_symbol(candidate.runs_per_level)};
}

// Swaps the codewords of each two symbols of one length in turn, and reports the swaps that let
// more frames reach their end: a swapped pair keeps the code complete, so only the files show it.
void search_swaps(const Candidate& candidate, const std::vector<MediaFile>& files, size_t pair,
                  size_t table) {
  const wma12::CodeTables& base = wma12::built_in_tables();
  const auto score = [&](const Candidate& trial) {
    wma12::CodeTables tables = base;
    tables.spectral[pair][table] = *code_of(trial);
    return exact_frames(files, tables);
  };
  const size_t before = score(candidate);
  fmt::print("swaps: {} frames reach their end as it stands\n", before);
  std::vector<std::pair<size_t, size_t>> trials;
  for (size_t i = 0; i < candidate.lengths.size(); ++i) {
    for (size_t j = i + 1; j < candidate.lengths.size(); ++j) {
      if (candidate.lengths[i] == candidate.lengths[j]) trials.emplace_back(i, j);
    }
  }
  std::mutex lock;
  std::atomic<size_t> next = 0;
  const auto work = [&] {
    for (size_t t; (t = next++) < trials.size();) {
      Candidate trial = candidate;
      std::swap(trial.codewords[trials[t].first], trial.codewords[trials[t].second]);
      const size_t after = score(trial);
      if (after <= before) continue;
      const std::lock_guard guard(lock);
      fmt::print("  symbols {} and {}: {} frames\n", trials[t].first, trials[t].second, after);
      std::fflush(stdout);
    }
  };
  std::vector<std::jthread> workers;
  const unsigned count = std::max(1U, std::min(3U, std::thread::hardware_concurrency()));
  for (unsigned i = 0; i < count; ++i) workers.emplace_back(work);
}

int run(std::vector<std::string> args) {
  size_t pair = 2;
  size_t table = 1;
  std::string wav_folder;
  bool swaps = false;
  while (!args.empty() && args[0].starts_with("--")) {
    if (args[0] == "--swaps") {
      swaps = true;
      args.erase(args.begin());
      continue;
    }
    if (args.size() < 2) break;
    if (args[0] == "--pair") pair = std::stoul(args[1]);
    if (args[0] == "--table") table = std::stoul(args[1]);
    if (args[0] == "--wav") wav_folder = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 2 || pair > 2 || table > 1) {
    fmt::print(stderr,
               "usage: wma_code_check [--pair P] [--table T] [--wav FOLDER] [--swaps] "
               "CANDIDATE|- FILE...\n");
    return 2;
  }
  std::vector<MediaFile> files;
  for (size_t i = 1; i < args.size(); ++i) {
    auto media = load(args[i]);
    if (!media) return 1;
    files.push_back(std::move(*media));
  }
  wma12::CodeTables tables = wma12::built_in_tables();
  if (args[0] != "-") {
    const auto candidate = read_candidate(args[0]);
    if (!candidate) return fmt::print(stderr, "cannot read {}\n", args[0]), 1;
    report_code(*candidate);
    auto code = code_of(*candidate);
    if (!code) return fmt::print("  not a prefix code\n"), 1;
    tables.spectral[pair][table] = std::move(*code);
    if (swaps) search_swaps(*candidate, files, pair, table);
  }
  for (const MediaFile& media : files) report(media, tables, wav_folder);
  return 0;
}

}  // namespace
}  // namespace tova

int main(int argc, char** argv) { return tova::run({argv + 1, argv + argc}); }
