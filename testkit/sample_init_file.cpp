// The sample world's start-up file. Its first form is the only one the
// kernel evaluates: written in the kernel's nine forms, it reads the rest
// of the file and evaluates each form through internal-macro-expand, so
// that once the expander is defined the forms after it may use let, cond
// and the rest.
#include "testkit/sample_init_file.h"

#include <filesystem>
#include <fstream>

namespace testkit {

namespace {

// Order matters in this text: the loader looks up internal-macro-expand anew for each form, so
// forms above its define must keep to the kernel's own forms. The first form read back is the
// loader itself; skip #t passes over it, or it would start itself again without end. A form that
// reads as null ends the load. The expander turns (let ((a 1)) a) into ((lambda (a) a) 1), and or
// binds its first value to start-up-or-value, so that value is computed once. Data ((x) 5 (y))
// counts 3 and adds one fault, for the 5.
constexpr const char* kInitFileText =
    R"scheme(; The interpreter's start-up file. The kernel evaluates only its first form;
; that form reads the rest of this file and evaluates each form in turn,
; each passed first through internal-macro-expand, as the kernel passes
; every top-level form.
(begin
  (define start-up-load
    (lambda (port skip)
      ((lambda (form)
         (if (null? form)
             (close-input-port port)
             (begin
               (if skip #f (eval (internal-macro-expand form) (interaction-environment)))
               (start-up-load port #f))))
       (read port))))
  (start-up-load (open-input-file "init.sch") #t))

; Lists, written with the kernel's own forms only: the expander below
; uses them.
(define (start-up-map1 f items)
  (if (null? items) items (cons (f (car items)) (start-up-map1 f (cdr items)))))
(define (map f items) (start-up-map1 f items))
(define (for-each f items)
  (if (null? items) #t (begin (f (car items)) (for-each f (cdr items)))))
(define (length items)
  (define (count items n) (if (null? items) n (count (cdr items) (+ n 1))))
  (count items 0))
(define (append a b)
  (if (null? a) b (cons (car a) (append (cdr a) b))))
(define (list? x)
  (if (null? x) #t (if (pair? x) (list? (cdr x)) #f)))
(define (caddr x) (car (cddr x)))
(define (cdddr x) (cdr (cddr x)))
(define (cadddr x) (car (cdddr x)))

; The macro expander every later top-level form passes through: let (named
; too), let*, letrec, cond, and, or, when and unless become the kernel's
; own forms; quoted data stays as it is.
(define (start-up-expand-body body) (start-up-map1 start-up-expand body))
(define (start-up-let form)
  (if (symbol? (cadr form))
      (start-up-expand
        (list (list 'lambda '()
                    (list 'define (cadr form)
                          (cons 'lambda (cons (start-up-map1 car (caddr form)) (cdddr form))))
                    (cons (cadr form) (start-up-map1 cadr (caddr form))))))
      (cons (cons 'lambda (cons (start-up-map1 car (cadr form)) (start-up-expand-body (cddr form))))
            (start-up-expand-body (start-up-map1 cadr (cadr form))))))
(define (start-up-let* bindings body)
  (if (null? bindings)
      (start-up-expand (cons 'let (cons '() body)))
      (start-up-expand (list 'let (list (car bindings)) (cons 'let* (cons (cdr bindings) body))))))
(define (start-up-letrec form)
  (start-up-expand
    (list (cons 'lambda
                (cons '()
                      (append (start-up-map1 (lambda (b) (cons 'define b)) (cadr form))
                              (cddr form)))))))
(define (start-up-cond clauses)
  (if (null? clauses)
      #f
      (if (eq? (car (car clauses)) 'else)
          (cons 'begin (start-up-expand-body (cdr (car clauses))))
          (list 'if (start-up-expand (car (car clauses)))
                (cons 'begin (start-up-expand-body (cdr (car clauses))))
                (start-up-cond (cdr clauses))))))
(define (start-up-and items)
  (if (null? items) #t
      (if (null? (cdr items)) (start-up-expand (car items))
          (list 'if (start-up-expand (car items)) (start-up-and (cdr items)) #f))))
(define (start-up-or items)
  (if (null? items) #f
      (if (null? (cdr items)) (start-up-expand (car items))
          (list (list 'lambda '(start-up-or-value)
                      (list 'if 'start-up-or-value 'start-up-or-value (start-up-or (cdr items))))
                (start-up-expand (car items))))))
(define (start-up-expand form)
  (if (pair? form)
      ((lambda (head)
         (if (eq? head 'quote) form
         (if (eq? head 'lambda) (cons 'lambda (cons (cadr form) (start-up-expand-body (cddr form))))
         (if (eq? head 'define) (cons 'define (cons (cadr form) (start-up-expand-body (cddr form))))
         (if (eq? head 'let) (start-up-let form)
         (if (eq? head 'let*) (start-up-let* (cadr form) (cddr form))
         (if (eq? head 'letrec) (start-up-letrec form)
         (if (eq? head 'cond) (start-up-cond (cdr form))
         (if (eq? head 'and) (start-up-and (cdr form))
         (if (eq? head 'or) (start-up-or (cdr form))
         (if (eq? head 'when) (list 'if (start-up-expand (cadr form)) (cons 'begin (start-up-expand-body (cddr form))) #f)
         (if (eq? head 'unless) (list 'if (start-up-expand (cadr form)) #f (cons 'begin (start-up-expand-body (cddr form))))
             (start-up-map-improper start-up-expand form)))))))))))))
       (car form))
      form))
(define (start-up-map-improper f items)
  (if (pair? items) (cons (f (car items)) (start-up-map-improper f (cdr items))) items))
(define internal-macro-expand start-up-expand)

; From here on the derived forms serve.
(define (list-tail items k) (if (= k 0) items (list-tail (cdr items) (- k 1))))
(define (list-ref items k) (car (list-tail items k)))
(define (memq x items) (cond ((null? items) #f) ((eq? x (car items)) items) (else (memq x (cdr items)))))
(define (member x items) (cond ((null? items) #f) ((equal? x (car items)) items) (else (member x (cdr items)))))
(define (assq x items) (cond ((null? items) #f) ((eq? x (car (car items))) (car items)) (else (assq x (cdr items)))))
(define (assoc x items) (cond ((null? items) #f) ((equal? x (car (car items))) (car items)) (else (assoc x (cdr items)))))
(define (filter keep? items)
  (cond ((null? items) items)
        ((keep? (car items)) (cons (car items) (filter keep? (cdr items))))
        (else (filter keep? (cdr items)))))
(define (boolean? x) (or (eq? x #t) (eq? x #f)))
(define (zero? x) (= x 0))
(define (positive? x) (> x 0))
(define (negative? x) (< x 0))
(define (abs x) (if (< x 0) (- 0 x) x))
(define (max a b) (if (< a b) b a))
(define (min a b) (if (< a b) a b))
(define (vector->list v)
  (let loop ((k (- (vector-length v) 1)) (items '()))
    (if (< k 0) items (loop (- k 1) (cons (vector-ref v k) items)))))
(define (list->string-join texts between)
  (cond ((null? texts) "")
        ((null? (cdr texts)) (car texts))
        (else (string-append (car texts) between (list->string-join (cdr texts) between)))))

; The data files the simulation reads next, each read once here and its
; entries counted; an entry that is no list is a fault of the file.
(define start-up-data-files
  '("ms.sch" "vd.sch" "names.sch" "merchandise.sch" "restable.sch" "evehicles.sch" "etrashboxes.sch"))
(define start-up-faults '())
(define (start-up-read name)
  (let* ((port (open-input-file name)) (data (read port)))
    (close-input-port port)
    data))
(define (start-up-count name)
  (let ((data (start-up-read name)))
    (cond ((not (list? data))
           (set! start-up-faults (cons (list name "is no list") start-up-faults))
           (cons name 0))
          (else
           (for-each (lambda (entry)
                       (unless (pair? entry)
                         (set! start-up-faults (cons (list name "holds an entry that is no list") start-up-faults))))
                     data)
           (cons name (length data))))))
(define start-up-data (map start-up-count start-up-data-files))
)scheme";

}  // namespace

// The string holds the same characters the writer below puts on disk, so a caller can compare the
// two or evaluate the text without a file. The loader inside the text still opens "init.sch" by
// that name, so evaluating its first form needs the file as well.
std::string sampleInitFileText() {
    // Each call builds a new string from the constant, up to its terminating null, so a caller may
    // change its copy without touching what later calls return or what is written to disk.
    return kInitFileText;
}

// The folder must exist already: opening a file stream creates the file but no directories, and a
// missing folder therefore gives false. An init.sch already there is replaced. The data files that
// the text counts at its end are not written here; they have to be in place by the time the
// interpreter runs the text.
bool writeSampleInitFile(const std::string& folder) {
    // The name comes from kSampleInitFile, while the script spells "init.sch" out in its own
    // open-input-file call; rename both together, or the loader will look for a file that was not
    // written. Binary mode keeps each line end a single newline on Windows too, so the file
    // matches sampleInitFileText byte for byte. Truncation drops the tail of a longer earlier
    // file, whose leftover forms the loader would otherwise read and evaluate.
    std::ofstream out(std::filesystem::path(folder) / kSampleInitFile, std::ios::binary | std::ios::trunc);
    // Insertion stops at the first null character, so the script must not contain one. On a stream
    // that failed to open this writes nothing and leaves the failure set.
    out << kInitFileText;
    // The stream keeps its failure state from the opening through the insertion, so this one test
    // covers both steps. The cast is needed because the stream's conversion to bool is explicit
    // and a return statement does not apply it by itself.
    return static_cast<bool>(out);
}

}  // namespace testkit
