#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The encoding side of the media layer: the camera's movie files, joining and exporting, pictures
// taken out of a movie, and sound files in the formats of the sound recorder. It works on the FFmpeg
// libraries, in the media library (libtvapp_media.so) that the program loads on first use. Every
// call blocks and may run on any thread; each answers its failure as a readable text.
namespace media {

// A movie of the camera's test pattern (camera_pattern), as the movie-file output writes it.
struct PatternMovie {
  std::string path;
  int width = 640, height = 480;  // stored picture size
  int framesPerSecond = 30;
  int64_t firstFrame = 0;  // the camera's number of the first picture
  int64_t frameCount = 0;
  // Degrees clockwise that turn a stored picture upright; kept in the file's display matrix.
  int rotation = 0;
  bool withSound = true;  // the session's own sound track (a tone, AAC)
};

struct TrackInfo {
  bool isVideo = false;
  double duration = 0;  // seconds
  int width = 0, height = 0;
  int rotation = 0;  // degrees clockwise, from the display matrix
  double framesPerSecond = 0;
  int64_t frameCount = 0;
  int sampleRate = 0, channels = 0;
  std::string codec;
};

struct MediaInfo {
  std::string error;  // empty when the file could be read
  double duration = 0;
  std::string format;
  std::vector<TrackInfo> tracks;
};

// One stretch of a source file placed on the joined time line.
struct JoinPiece {
  std::string path;
  double sourceStart = 0;
  double duration = 0;
  double at = 0;
};

struct JoinRequest {
  std::vector<JoinPiece> video;
  std::vector<JoinPiece> audio;  // stretches without a piece are silent
  double duration = 0;
  int rotation = 0;  // applied to every picture before it is scaled
  // Every picture is scaled to cover this size and cut to it, centred.
  int renderWidth = 640, renderHeight = 480;
  int framesPerSecond = 30;
  int64_t videoBitRate = 1'000'000;
  int64_t audioBitRate = 64'000;
  int sampleRate = 44100;
  bool fastStart = true;  // the index before the data
  std::string outputPath;
};

// A decoded picture, RGBA, rows without padding.
struct Picture {
  std::string error;
  int width = 0, height = 0;
  double time = 0;
  std::vector<uint8_t> rgba;
};

// The pictures of a camera: a V4L2 device ("/dev/video0", through libavdevice), a file played at
// its own rate, or a libavfilter source ("lavfi:testsrc2=size=640x480:rate=30"), decoded and scaled
// with libswscale to one size. Read on one thread; interrupt() from any.
class CameraInput {
 public:
  virtual ~CameraInput() = default;
  // Waits for the next picture: RGBA at the size asked for, rows without padding, and its time in
  // seconds from the first one. False at the end (`error` empty: a file has ended) or on a failure
  // (the device went away, or interrupt() was called: `error` says so).
  virtual bool next(std::vector<uint8_t>& rgba, double& seconds, std::string& error) = 0;
  virtual void interrupt() = 0;
};

// A movie written picture by picture as a camera delivers them (MPEG-4, no sound).
class MovieWriter {
 public:
  virtual ~MovieWriter() = default;  // a writer dropped unfinished removes its file
  // An RGBA picture of the writer's size; `index` counts pictures at its rate and only grows.
  virtual std::string addPicture(const uint8_t* rgba, int64_t index) = 0;
  virtual std::string finish() = 0;
};

class VideoCodec {
 public:
  virtual ~VideoCodec() = default;
  virtual std::string writePatternMovie(const PatternMovie& movie) = 0;
  virtual MediaInfo probe(const std::string& path) = 0;
  // Writes an MPEG-4 file (H.264 where the encoder exists, else MPEG-4 Visual; AAC sound).
  virtual std::string join(const JoinRequest& request) = 0;
  // The picture shown at `seconds` (the last one starting at or before it), turned upright when asked.
  virtual Picture pictureAt(const std::string& path, double seconds, bool upright) = 0;
  // The root mean square of a file's sound (mono, 0 to 1) between two times; negative when it has none.
  virtual double loudness(const std::string& path, double from, double to) = 0;
  // Whether libavcodec has an encoder of that name ("aac", "alac", "adpcm_ima_qt", "pcm_mulaw" …).
  virtual bool hasEncoder(const std::string& name) = 0;
  // Re-encodes a sound file with the encoder into the container the output's extension names (a
  // Core Audio file when it names none that the libraries know).
  virtual std::string transcodeSound(const std::string& from, const std::string& to, const std::string& encoder,
                                     int sampleRate, int channels, int64_t bitRate) = 0;
  // Opens a camera input (blocks while the device opens); null with the reason when it cannot.
  virtual std::unique_ptr<CameraInput> openCamera(const std::string& input, int width, int height,
                                                  std::string& error) = 0;
  // Starts a movie file of `width` × `height` at `framesPerSecond`, its pictures turned upright by
  // `rotation` degrees clockwise in the file's display matrix; null with the reason when it cannot.
  virtual std::unique_ptr<MovieWriter> startMovie(const std::string& path, int width, int height, int framesPerSecond,
                                                  int rotation, std::string& error) = 0;
};

// The codec of the media library; null when the library cannot be loaded (logged once).
VideoCodec* videoCodec();

}  // namespace media
