// The medical reading page: a click on a marked term shows or hides the block of that term
// (its technical alternatives and book links) and lights the term in source and translation
// alike. Every handler is set from here; the page holds no script of its own.
(function () {
    "use strict";

    function pairClass(element) {
        for (const name of element.classList) {
            if (/^p\d+_\d+$/.test(name)) return name;
        }
        return null;
    }

    function toggle(pair) {
        const block = document.getElementById("B" + pair.substring(1));
        if (!block) return;
        const open = !block.classList.contains("open");
        block.classList.toggle("open", open);
        for (const term of document.getElementsByClassName(pair)) term.classList.toggle("lit", open);
    }

    document.addEventListener("DOMContentLoaded", function () {
        for (const term of document.querySelectorAll("span.term")) {
            const pair = pairClass(term);
            if (pair) term.addEventListener("click", function () { toggle(pair); });
        }
        for (const head of document.querySelectorAll("div.block > .head")) {
            head.addEventListener("click", function () {
                head.parentElement.classList.toggle("open");
            });
        }
        document.body.dataset.showDetail = "ready";
    });
})();
