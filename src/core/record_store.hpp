// RecordStore: the storage of a record list. Records are appended in order and never
// move, so references to them stay valid; they are reached in order or by position.
// Chunk c holds 16 << c records: a short list takes one small block, a list of a million
// records takes 17 blocks, and a position's chunk follows from its bits.
#pragma once

#include <bit>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace z7 {

template <typename Record>
class RecordStore {
  template <bool Const>
  class Iterator;

 public:
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  RecordStore() = default;
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;
  RecordStore(RecordStore&& other) noexcept
      : chunks_(std::exchange(other.chunks_, {})), size_(std::exchange(other.size_, 0)) {}
  RecordStore& operator=(RecordStore&& other) noexcept {
    if (this != &other) {
      clear();
      chunks_ = std::exchange(other.chunks_, {});
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~RecordStore() { clear(); }

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  template <typename... Args>
  Record& emplace_back(Args&&... args) {
    const Place at = place(size_);
    if (at.chunk == chunks_.size()) {
      chunks_.reserve(chunks_.size() + 1);
      chunks_.push_back(std::allocator<Record>().allocate(capacity(at.chunk)));
    }
    Record* record = ::new (static_cast<void*>(chunks_[at.chunk] + at.offset)) Record(std::forward<Args>(args)...);
    ++size_;
    return *record;
  }

  Record& operator[](std::size_t i) {
    const Place at = place(i);
    return chunks_[at.chunk][at.offset];
  }
  const Record& operator[](std::size_t i) const {
    const Place at = place(i);
    return chunks_[at.chunk][at.offset];
  }
  Record& front() { return (*this)[0]; }
  Record& back() { return (*this)[size_ - 1]; }
  const Record& back() const { return (*this)[size_ - 1]; }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(); }

  void clear() noexcept {
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
      std::destroy_n(chunks_[c], in_chunk(c));
      std::allocator<Record>().deallocate(chunks_[c], capacity(c));
    }
    chunks_.clear();
    size_ = 0;
  }

 private:
  static constexpr std::size_t kFirstChunk = 16;

  struct Place {
    std::size_t chunk;
    std::size_t offset;
  };

  static std::size_t capacity(std::size_t chunk) { return kFirstChunk << chunk; }
  // Position of the first record of a chunk: 16 * (2^chunk - 1).
  static std::size_t first_of(std::size_t chunk) { return kFirstChunk * ((std::size_t{1} << chunk) - 1); }
  static Place place(std::size_t i) {
    const std::size_t chunk = static_cast<std::size_t>(std::bit_width(i / kFirstChunk + 1)) - 1;
    return {chunk, i - first_of(chunk)};
  }
  // How many records the chunk holds now.
  std::size_t in_chunk(std::size_t chunk) const {
    const std::size_t first = first_of(chunk);
    if (size_ <= first) return 0;
    const std::size_t rest = size_ - first;
    return rest < capacity(chunk) ? rest : capacity(chunk);
  }

  // Walks the records in order, a chunk at a time; the end is the iterator without a record.
  template <bool Const>
  class Iterator {
    using Store = std::conditional_t<Const, const RecordStore, RecordStore>;

   public:
    using value_type = Record;
    using reference = std::conditional_t<Const, const Record&, Record&>;
    using pointer = std::conditional_t<Const, const Record*, Record*>;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    Iterator() = default;
    Iterator(Store* store, std::size_t chunk) : store_(store), chunk_(chunk) { enter(); }

    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    Iterator& operator++() {
      if (++at_ == stop_) {
        ++chunk_;
        enter();
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

   private:
    void enter() {
      const std::size_t n = store_->in_chunk(chunk_);
      if (n == 0) {
        at_ = stop_ = nullptr;
        return;
      }
      at_ = store_->chunks_[chunk_];
      stop_ = at_ + n;
    }

    Store* store_ = nullptr;
    std::size_t chunk_ = 0;
    pointer at_ = nullptr;
    pointer stop_ = nullptr;
  };

  std::vector<Record*> chunks_;
  std::size_t size_ = 0;
};

}  // namespace z7
