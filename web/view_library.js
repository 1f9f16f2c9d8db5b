// The page's view of the run (page_view.h): the module says once where it lies and how it is
// laid out; the page calls Module.readView() for a plain copy of it, which it may do whenever
// the program has yielded.
mergeInto(LibraryManager.library, {
  $crossingView: {address: 0, top: [], blocks: {}},

  crossing_view_at__deps: ['$crossingView'],
  crossing_view_at: function(address, size) {
    crossingView.address = address;
    crossingView.top = [];
    crossingView.blocks = {};
    var getters = {
      f64: function(data, at) { return data.getFloat64(at, true); },
      i32: function(data, at) { return data.getInt32(at, true); },
      i16: function(data, at) { return data.getInt16(at, true); },
      i8: function(data, at) { return data.getInt8(at); },
      c8: function(data, at) { return data.getUint8(at); },
    };
    var sizes = {f64: 8, i32: 4, i16: 2, i8: 1, c8: 1};
    function readFields(data, base, fields, into) {
      for (var i = 0; i < fields.length; i++) {
        var f = fields[i];
        var get = getters[f.type];
        if (f.type === 'c8') {
          // Text: ASCII up to the first 0.
          var text = '';
          for (var c = 0; c < f.count; c++) {
            var code = get(data, base + f.offset + c);
            if (code === 0) break;
            text += String.fromCharCode(code);
          }
          into[f.name] = f.count === 1 ? (text || null) : text;
        } else if (f.count === 1) {
          into[f.name] = get(data, base + f.offset);
        } else {
          var values = new Array(f.count);
          for (var k = 0; k < f.count; k++) values[k] = get(data, base + f.offset + k * sizes[f.type]);
          into[f.name] = values;
        }
      }
      return into;
    }
    Module['readView'] = function() {
      var data = new DataView(HEAPU8.buffer, crossingView.address, size);
      var view = readFields(data, 0, crossingView.top, {});
      for (var name in crossingView.blocks) {
        var block = crossingView.blocks[name];
        var rows = new Array(block.count);
        for (var r = 0; r < block.count; r++) rows[r] = readFields(data, block.offset + r * block.stride, block.fields, {});
        view[name] = rows;
      }
      return view;
    };
  },

  crossing_view_block__deps: ['$crossingView'],
  crossing_view_block: function(block, offset, stride, count) {
    crossingView.blocks[UTF8ToString(block)] = {offset: offset, stride: stride, count: count, fields: []};
  },

  crossing_view_field__deps: ['$crossingView'],
  crossing_view_field: function(block, name, offset, type, count) {
    var blockName = UTF8ToString(block);
    var fields = blockName ? crossingView.blocks[blockName].fields : crossingView.top;
    fields.push({name: UTF8ToString(name), offset: offset, type: UTF8ToString(type), count: count});
  },
});
